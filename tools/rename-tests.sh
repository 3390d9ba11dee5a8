#!/usr/bin/env bash
# rename-tests.sh: gives the test files of category files the category file's name
# (HBTimeScale-Layout.cpp is tested by Tests/HBTimeScale-LayoutTests.cpp), with git mv, and
# updates the hb_tests lists that name them, then sorts those lists again.
# Run once from anywhere in the work tree; a file already renamed is skipped.
#   tools/rename-tests.sh --list   only lists the tracked tests that still drop a dash of the
#                                  file they test (to find ones added after this list was made)
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"

if [[ ${1:-} == --list ]]; then
  git ls-files -- '*/Tests/*Tests.cpp' | while read -r test; do
    dir=$(dirname "$(dirname "$test")")
    base=$(basename "$test" Tests.cpp)
    if [[ -e $dir/$base.cpp || -e $dir/$base.h ]]; then continue; fi
    git ls-files -- "$dir/*.cpp" "$dir/*.h" | grep -v /Tests/ | while read -r source; do
      name=$(basename "$source"); name=${name%.*}
      if [[ $name == *-* && ${name//-/} == "${base//-/}" ]]; then
        echo "$test -> $dir/Tests/${name}Tests.cpp"
      fi
    done
  done | sort -u
  exit 0
fi

# folder (under Frameworks/HBFoundation) | old test name | new test name
renames='
CoreData|HBManagedObjectContextChangeGroupsTests|HBManagedObjectContext-ChangeGroupsTests
CoreData|HBManagedObjectContextLastValuesTests|HBManagedObjectContext-LastValuesTests
CoreData|HBManagedObjectContextObserversTests|HBManagedObjectContext-ObserversTests
CoreData|HBManagedObjectContextSavingTests|HBManagedObjectContext-SavingTests
CoreData|HBManagedObjectDerivedPropertiesTests|HBManagedObject-DerivedPropertiesTests
CoreData|HBManagedObjectDynamicDependenciesTests|HBManagedObject-DynamicDependenciesTests
CoreData|HBManagedObjectPropertyAccessorsTests|HBManagedObject-PropertyAccessorsTests
CoreData|HBManagedObjectSavedDerivedValuesTests|HBManagedObject-SavedDerivedValuesTests
CoreData|HBManagedObjectUniqueIDsTests|HBManagedObject-UniqueIDsTests
Extensions|NSErrorHBExtensionsTests|NSError-HBExtensionsTests
Extensions|NSObject-HBExtensionsPropertyTextsTests|NSObject-HBExtensions-PropertyTextsTests
Extensions|NSObject-HBExtensionsRuntimeTests|NSObject-HBExtensions-RuntimeTests
Extensions|NSObject-HBExtensionsValueTypesTests|NSObject-HBExtensions-ValueTypesTests
Platform/Foundation|NSStringComparisonTests|NSString-ComparisonTests
Platform/ObjectGraph|NSManagedObjectContextFetchTests|NSManagedObjectContext-FetchTests
Platform/ObjectGraph|SQLiteStoreSaveTests|SQLiteStore-SaveTests
TimeScale|HBTimeScaleLayoutTests|HBTimeScale-LayoutTests
TreeController|HBTreeControllerGroupingTests|HBTreeController-GroupingTests
TreeController|HBTreeControllerObservationTests|HBTreeController-ObservationTests
TreeController|HBTreeControllerSelectionTests|HBTreeController-SelectionTests
XML|HBXMLCoderValuesTests|HBXMLCoder-ValuesTests
'

touched=()
while IFS='|' read -r folder old new; do
  [[ -n $folder ]] || continue
  dir=Frameworks/HBFoundation/$folder
  if [[ -e $dir/Tests/$new.cpp ]]; then
    echo "already renamed: $dir/Tests/$new.cpp"
    continue
  fi
  [[ -e $dir/Tests/$old.cpp ]] || { echo "missing: $dir/Tests/$old.cpp" >&2; exit 1; }
  grep -q "^  Tests/$old\.cpp$" "$dir/CMakeLists.txt" ||
    { echo "$dir/CMakeLists.txt does not list Tests/$old.cpp" >&2; exit 1; }
  git mv "$dir/Tests/$old.cpp" "$dir/Tests/$new.cpp"
  sed -i "s|^  Tests/$old\.cpp\$|  Tests/$new.cpp|" "$dir/CMakeLists.txt"
  touched+=("$dir/CMakeLists.txt")
  echo "$dir/Tests/$old.cpp -> $new.cpp"
done <<<"$renames"

# Other mentions of the old names (docs, comments) are reported, not rewritten.
while IFS='|' read -r folder old new; do
  [[ -n $folder ]] || continue
  git grep -n -w -e "$old\.cpp" -- . ':!*CMakeLists.txt' || true
done <<<"$renames"

if ((${#touched[@]})); then
  tools/sort-cmake-sources.py $(printf '%s\n' "${touched[@]}" | sort -u)
fi
