// HBFoundationInitialize: binds the platform layer to the process's Qt application.
#pragma once

// Call once on the main thread right after the QCoreApplication (or subclass) exists and
// before any other use of the layer: marks the main run loop and lets it drain the main
// queue in its common modes, and sends Qt's messages through NSLog.
void HBFoundationInitialize();
