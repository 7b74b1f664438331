#pragma once
// The UIKit the app shell needs: the main screen's bounds in points, views with frames, bounds,
// centres, background colours and subviews, image views showing images read from files, view
// controllers with their status-bar preference, and the application's window. Main thread only.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ios/Foundation.h"
#include "sim/ios/ShareSheet.h"

namespace sim {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  static Color Black() { return {0, 0, 0, 1}; }
  bool operator==(const Color&) const = default;
};

// The device's screen; tests set its size (in points, as the current orientation reports it).
class UIScreen {
 public:
  static UIScreen& Main();
  Rect bounds() const;
  double scale() const;
  void SetBounds(Rect bounds);
  void SetScale(double scale);

 private:
  mutable std::mutex mutex_;
  Rect bounds_{0, 0, 375, 667};
  double scale_ = 2;
};

// An image read from a file. Its size in points is its pixel size divided by the scale the file
// name says ("name@3x.png" is 3), 1 without one.
struct UIImage {
  Image data;
  double scale = 1;
  double width = 0, height = 0;
  // None when the file is missing or is not an image.
  static std::optional<UIImage> ContentsOfFile(const std::filesystem::path& path);
};

class UIView : public std::enable_shared_from_this<UIView> {
 public:
  virtual ~UIView() = default;
  static std::shared_ptr<UIView> Make(Rect frame = {});

  Rect frame() const { return frame_; }
  // The frame's size at origin (0, 0) unless set apart from it.
  Rect bounds() const { return bounds_; }
  Point center() const { return center_; }
  // Moves the view and sets its size; bounds and centre follow.
  void SetFrame(Rect frame);
  // Keeps the centre; the frame's size follows.
  void SetBounds(Rect bounds);
  void SetCenter(Point center);

  std::optional<Color> backgroundColor;
  bool clipsToBounds = false;
  double contentScaleFactor = 1;

  void AddSubview(const std::shared_ptr<UIView>& view);
  void RemoveFromSuperview();
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }

 protected:
  UIView() = default;

 private:
  Rect frame_, bounds_;
  Point center_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::weak_ptr<UIView> superview_;
};

// Shows an image at its natural size (frame (0, 0, width, height); empty without an image).
class UIImageView : public UIView {
 public:
  static std::shared_ptr<UIImageView> Make(std::optional<UIImage> image);
  const std::optional<UIImage>& image() const { return image_; }

 private:
  std::optional<UIImage> image_;
};

class UIViewController {
 public:
  virtual ~UIViewController() = default;
  virtual bool prefersStatusBarHidden() const { return false; }
  std::shared_ptr<UIView> view;
};

class UIWindow : public UIView {
 public:
  static std::shared_ptr<UIWindow> Make(Rect frame);
  std::shared_ptr<UIViewController> rootViewController;
  bool hidden = true;
  bool keyWindow = false;
  int layouts = 0;  // how many times it was laid out
  void MakeKeyAndVisible();
  void LayoutIfNeeded() { ++layouts; }
};

// The application: its key window, and the status bar as the key window's root view
// controller asks for it.
class UIApplication {
 public:
  static UIApplication& Shared();
  std::shared_ptr<UIWindow> keyWindow() const;
  void SetKeyWindow(std::shared_ptr<UIWindow> window);
  // Hidden when the key window's root view controller prefers it hidden; shown otherwise.
  bool statusBarHidden() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<UIWindow> keyWindow_;
};

}  // namespace sim
