// picture.cpp: CPicture.
//
// The resource's pixels are decoded once for the process and shared; a
// picture only refers to them. Transparent drawing is the platform's keyed
// copy, which leaves out exactly the white source pixels, so no mask and no
// temporary change of the picture are needed.
#include "gui/picture.h"

#include "gui/painter.h"
#include "platform/draw_context.h"
#include "platform/resources.h"

namespace {
int gLivePictures = 0;
}

CPicture::CPicture(int resourceId) : resourceId_(resourceId) {
    bitmap_ = platform::findBitmap(resourceId & 0xFFFF);
    if (bitmap_) {
        width_ = bitmap_->width();
        height_ = bitmap_->height();
    }
    ++gLivePictures;
}

CPicture::~CPicture() { --gLivePictures; }

int CPicture::liveCount() { return gLivePictures; }

void CPicture::forget() {
    if (--refCount_ <= 0) delete this;
}

void CPicture::draw(CPainter& p, CBounds dest, CPos from) {
    if (!bitmap_ || !p.context()) return;
    p.context()->copyFrom(*bitmap_, platform::Point{dest.left, dest.top},
                          platform::Size{dest.width(), dest.height()}, toPoint(from));
}

void CPicture::drawTransparent(CPainter& p, CBounds dest, CPos from) {
    if (!bitmap_ || !p.context()) return;
    p.context()->copyKeyedFrom(*bitmap_, platform::Point{dest.left, dest.top},
                               platform::Size{dest.width(), dest.height()}, toPoint(from),
                               platform::kWhiteColor);
}
