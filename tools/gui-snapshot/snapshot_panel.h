// The snapshot panel: every standard widget of the toolkit and a widget
// that shows the painter's operations and fonts.
#pragma once

#include "platform/message.h"

class CPanel;
class CPopupPicture;

struct SnapshotPanel {
    CPanel* panel = nullptr;
    CPopupPicture* popup = nullptr;
};

// Builds the panel in parent (pictures registered first).
SnapshotPanel buildSnapshotPanel(platform::WindowHandle parent);
