// picture_set.h: CPictureSet, the pictures of a run of consecutive resource
// ids. The set holds one reference to each; pictures that widgets still
// remember outlive it.
#pragma once

#include <vector>

class CPicture;

class CPictureSet {
public:
    CPictureSet(int firstId, int count);
    ~CPictureSet();

    CPictureSet(const CPictureSet&) = delete;
    CPictureSet& operator=(const CPictureSet&) = delete;

    // Null for ids outside firstId .. firstId + count - 1.
    CPicture* get(int id) const;
    // 0 for ids outside the set.
    int width(int id) const;
    int height(int id) const;

    int firstId() const { return firstId_; }
    int count() const { return static_cast<int>(pictures_.size()); }

private:
    int firstId_;
    std::vector<CPicture*> pictures_;
};
