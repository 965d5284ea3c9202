// picture_set.cpp: CPictureSet.
#include "gui/picture_set.h"

#include "gui/picture.h"

CPictureSet::CPictureSet(int firstId, int count) : firstId_(firstId) {
    if (count < 0) count = 0;
    pictures_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pictures_.push_back(new CPicture(firstId + i));
}

CPictureSet::~CPictureSet() {
    for (CPicture* picture : pictures_) picture->forget();
}

// An id below firstId would index before the table; it gets null like any
// other id the set does not hold.
CPicture* CPictureSet::get(int id) const {
    long long index = static_cast<long long>(id) - firstId_;
    if (index < 0 || index >= static_cast<long long>(pictures_.size())) return nullptr;
    return pictures_[static_cast<size_t>(index)];
}

int CPictureSet::width(int id) const {
    CPicture* picture = get(id);
    return picture ? picture->width() : 0;
}

int CPictureSet::height(int id) const {
    CPicture* picture = get(id);
    return picture ? picture->height() : 0;
}
