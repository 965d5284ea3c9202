// embedded_resources.h: the program's own pictures, drawn at build time and
// compiled into the binary.
#pragma once

// Registers every embedded bitmap and icon with the platform's resources, so
// pictures find them by id. Safe to call more than once and from any thread.
void registerEmbeddedResources();
