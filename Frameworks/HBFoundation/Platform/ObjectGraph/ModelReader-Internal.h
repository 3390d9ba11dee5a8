// ModelReader-Internal: reads model files (JSON) into editable models.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"

#include <QByteArray>
#include <QString>

namespace objectgraph {

// The file format (one JSON object per model version):
//   { "name": "HBSync", "versionIdentifiers": ["V8"],
//     "entities": [ { "name": "Commit", "class": "HBSPersistentCommit", "abstract": true,
//         "parent": "…", "userInfo": {…}, "versionHashModifier": "…", "renamingIdentifier": "…",
//         "attributes": [ { "name": "commitIndex", "type": 300, "indexed": true, "optional": true,
//             "transient": false, "default": 0, "transformer": "…", "minValue": 0, "maxValue": 9,
//             "minLength": 1, "maxLength": 9, "regex": "…", "allowsExternalBinaryDataStorage": false,
//             "indexedBySpotlight": false, "valueClassName": "…", … } ],
//         "relationships": [ { "name": "branch", "destination": "Branch", "inverse": "commits",
//             "toMany": false, "minCount": 0, "maxCount": 1, "deleteRule": 1, … } ],
//         "indexes": [ { "name": "byIndex", "elements": [ { "property": "commitIndex",
//             "ascending": true, "collationType": 0 } ] } ] } ],
//     "fetchRequestTemplates": { "CommitsByIndexRange": { "entity": "Commit",
//         "predicate": "commitIndex >= $FROMINDEX", "sortDescriptors": [ { "key": "commitIndex",
//         "ascending": true } ], "fetchLimit": 0, "includesSubentities": true } },
//     "acceptedVersionHashes": [ { "Commit": "<base64 SHA-256>", … } ],
//     "localizationDictionary": { … } }
// Dates (default, minValue, maxValue) are ISO 8601 texts or seconds since 2001; binary
// defaults Base64; UUID and URI defaults texts. Unknown keys are refused, so a misspelt key
// never passes unnoticed; so are the unsupported features (ordered relationships, fetched
// properties, expression descriptions, derived and composite attributes, uniqueness
// constraints, configurations), each with its own reason.
class ModelReader {
public:
  // nil with the reason ("entity Commit: attribute x: unknown type 42") for malformed JSON or a
  // refused model; the model passed the checks (ModelFreezer::firstProblem) and is editable.
  static Ref<NSManagedObjectModel> modelFromData(const QByteArray& json, QString* reason);
  // The same for a file; a missing or unreadable file gives its reason too.
  static Ref<NSManagedObjectModel> modelFromFile(const QString& path, QString* reason);
};

}  // namespace objectgraph
