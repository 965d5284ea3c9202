// picture.cpp: CPicture.
//
// The resource's pixels are decoded once for the process and shared; a
// picture only refers to them. Transparent drawing is the platform's keyed
// copy, which leaves out exactly the white source pixels, so no mask and no
// temporary change of the picture are needed. On a scaled painter the
// picture drawn at that scale is used where the resources have it; otherwise
// the plain one is enlarged.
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

const platform::Surface* CPicture::bitmapAt(double scale) const {
    if (scale == 1.0 || !bitmap_) return bitmap_;
    if (scale != scaledFor_) {
        // Resources live for the process: the lookup is kept.
        const platform::Surface* drawn = platform::findBitmap(resourceId_ & 0xFFFF, scale);
        scaled_ = drawn ? drawn : bitmap_;
        scaledFor_ = scale;
    }
    return scaled_;
}

void CPicture::draw(CPainter& p, CBounds dest, CPos from) {
    if (!bitmap_ || !p.context()) return;
    p.context()->copyFrom(*bitmapAt(p.context()->scale()), platform::Point{dest.left, dest.top},
                          platform::Size{dest.width(), dest.height()}, toPoint(from));
}

void CPicture::drawTransparent(CPainter& p, CBounds dest, CPos from) {
    if (!bitmap_ || !p.context()) return;
    p.context()->copyKeyedFrom(
        *bitmapAt(p.context()->scale()), platform::Point{dest.left, dest.top},
        platform::Size{dest.width(), dest.height()}, toPoint(from), platform::kWhiteColor);
}
