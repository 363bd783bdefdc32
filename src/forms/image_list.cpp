/*
 * An image list keeps keyed pictures in insertion order and finds them by a linear, case-sensitive
 * key match. Draw fetches a picture through Image and hands it to the picture box.
 */
#include "forms/image_list.h"

#include "automation/error.h"
#include "forms/picture_box.h"

namespace corvimo::forms {

ImageList::ImageList(const ControlSite& site) : Control(site, ControlKind::ImageList) {}

void ImageList::Add(const QString& key, const QImage& image) {
  for (auto& entry : images_) {
    if (entry.first == key) {
      entry.second = image;
      return;
    }
  }
  images_.emplace_back(key, image);
}

// A key whose picture is a null image counts as absent, just like a key never added.
bool ImageList::Contains(const QString& key) const { return !Image(key).isNull(); }

QImage ImageList::Image(const QString& key) const {
  for (const auto& entry : images_) {
    if (entry.first == key) return entry.second;
  }
  return {};
}

void ImageList::Draw(const QString& key, PictureBox& box, int left, int top) const {
  const QImage image = Image(key);
  if (image.isNull()) automation::Raise(35601, Name(), QStringLiteral("Element not found: %1").arg(key));
  box.PaintPicture(image, left, top);
}

void ImageList::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  // Copying an element copies every picture with its key.
  images_ = static_cast<const ImageList&>(other).images_;
}

}  // namespace corvimo::forms
