#pragma once

#include "forms/control.h"

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

// A list of pictures, each with a key, for a window to draw from.
namespace corvimo::forms {

class PictureBox;

class ImageList : public Control {
 public:
  explicit ImageList(const ControlSite& site);

  // Adds a picture; a key already in the list is replaced.
  void Add(const QString& key, const QImage& image);
  int Count() const { return static_cast<int>(images_.size()); }
  bool Contains(const QString& key) const;
  // The picture of a key; a null image when there is none.
  QImage Image(const QString& key) const;
  // Draws the picture of a key onto a picture box's drawing at a place in
  // twips, its transparent parts left clear. Raises 35601 for an unknown key.
  void Draw(const QString& key, PictureBox& box, int left, int top) const;

 protected:
  bool HasFont() const override { return false; }
  void CopyFrom(const Control& other) override;

 private:
  std::vector<std::pair<QString, QImage>> images_;
};

}  // namespace corvimo::forms
