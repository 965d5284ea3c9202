// compressor-demo: loops a WAV file through the compressor and shows its
// editor in a window; see README.md for the environment it reads.
#include <cstdio>
#include <string>

#include "app/demo_app.h"
#include "platform/backend_choice/backend_choice.h"
#include "resources/embedded_resources.h"
#if COMPRESSOR_DEMO_HAS_EDITOR
#include "editor/editor_installation.h"
#endif

int main() {
    std::string error;
    if (!platform::startBackendFromEnvironment(&error)) {
        std::fprintf(stderr, "compressor-demo: %s\n", error.c_str());
        return 1;
    }
    registerEmbeddedResources();
#if COMPRESSOR_DEMO_HAS_EDITOR
    installCompressorEditor();  // before the effect is created
#endif
    app::CDemoApp demo(nullptr);
    return demo.run();
}
