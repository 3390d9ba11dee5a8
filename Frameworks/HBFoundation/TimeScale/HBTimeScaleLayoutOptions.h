// HBTimeScaleLayoutOptions: what a grouped layout update of a time scale does at its end, and
// the flavours of cell widths the minimal scales are worked out for.
#pragma once

#include <cstdint>

// Bits of an unsigned 32-bit value. The end of the outermost update acts on ValidateClusterSizes,
// the two keep-ratio options and the two ensure options itself; the unit options take effect
// where an operation hands its options on to the unit switching.
enum HBTimeScaleLayoutOptions : uint32_t {
  // At the end of the update, choose the cluster configuration that fits the scale.
  HBTimeScaleLayoutValidateClusterSizes = 0x01,
  // Unit switching moves limiting tiers to coarser units while the scale is too small.
  HBTimeScaleLayoutAllowCoarserUnits = 0x02,
  // Unit switching moves to finer unit configurations while they fit.
  HBTimeScaleLayoutAllowFinerUnits = 0x04,
  // Unit switching may change tiers whose unit is locked.
  HBTimeScaleLayoutIgnoreUnitLocks = 0x08,
  // Keep the ratio of scale to preferred minimal scale when that minimum grew during the update.
  HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows = 0x10,
  // The same when the minimum shrank.
  HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks = 0x20,
  // Raise the scale to the strict minimal scale.
  HBTimeScaleLayoutEnsureStrictMinimalScale = 0x40,
  // Raise the scale to the preferred minimal scale.
  HBTimeScaleLayoutEnsurePreferredMinimalScale = 0x80,
};

// Bits of a signed 32-bit value, passed to minimalScaleForFlavor and a tier's cellWidthForFlavor.
enum HBTimeScaleFlavor : int32_t {
  // Count the delegate's suggested width only when the delegate said it is a minimum.
  HBTimeScaleFlavorOnlyMinimumSuggestion = 1,
  // Count the width the labels need.
  HBTimeScaleFlavorLabels = 2,
  // Count the delegate's suggested width.
  HBTimeScaleFlavorDelegateSuggestion = 4,
  // Labels and suggestion: the preferred minimal scale.
  HBTimeScaleFlavorPreferred = 6,
  // Labels, and the suggestion only when it is a minimum: the strict minimal scale.
  HBTimeScaleFlavorStrict = 7,
};
