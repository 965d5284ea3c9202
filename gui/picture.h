// picture.h: CPicture, a reference-counted bitmap from the program's bitmap
// resources, drawn opaque or with its white pixels left out.
//
// Holders that keep the pointer beyond a call remember() it when they store
// it and forget() it when they drop it; the creator holds the first
// reference. The last forget deletes the picture.
#pragma once

#include "gui/geometry.h"
#include "platform/surface.h"

class CPainter;

class CPicture {
public:
    // Loads bitmap resource (resourceId & 0xFFFF). A missing resource gives a
    // 0 x 0 picture that draws nothing.
    explicit CPicture(int resourceId);

    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    void remember() { ++refCount_; }
    // Deletes the picture when the last holder lets go.
    void forget();

    // Copies the picture's area starting at from, of dest's size, to dest's
    // top-left corner.
    void draw(CPainter& p, CBounds dest, CPos from);
    // As draw, but pixels of the picture that are exactly white leave what p
    // shows there. The picture itself is not changed.
    void drawTransparent(CPainter& p, CBounds dest, CPos from);

    int resourceId() const { return resourceId_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int refCount() const { return refCount_; }
    bool loaded() const { return bitmap_ != nullptr; }
    const platform::Surface* bitmap() const { return bitmap_; }
    // The pixels for a painter at this scale: the resource drawn at it, or
    // the plain bitmap where there is none.
    const platform::Surface* bitmapAt(double scale) const;

    // Counts pictures alive in the process (tests of the reference protocol).
    static int liveCount();

private:
    ~CPicture();

    int resourceId_;
    const platform::Surface* bitmap_ = nullptr;  // decoded resource, lives for the process
    int width_ = 0;
    int height_ = 0;
    int refCount_ = 1;
    mutable const platform::Surface* scaled_ = nullptr;  // bitmapAt's last answer
    mutable double scaledFor_ = 0.0;
};
