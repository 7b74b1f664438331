#pragma once
// What a component tells layout about the size its object wants along one axis (0 horizontal,
// 1 vertical): a minimum, a preferred size and a share of the space left over. A negative value
// says nothing, so the next source on the object decides. Where several components of one object
// answer, the highest layout priority wins and, within it, the largest value (LayoutUtility).
namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Called bottom-up before the sizes are read, horizontal first, then vertical.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minSize(int axis) const = 0;
  virtual float preferredSize(int axis) const = 0;
  virtual float flexibleSize(int axis) const = 0;
  virtual int elementPriority() const = 0;  // the engine's layoutPriority
};

// A graphic whose content decides the size it wants (a text, an image): no minimum, no share of
// the space left over, the lowest priority; the preferred size per axis is the graphic's own.
class ContentLayoutElement : public ILayoutElement {
 public:
  float preferredWidth() const { return preferredSize(0); }
  float preferredHeight() const { return preferredSize(1); }
  float minSize(int) const override { return 0; }
  float flexibleSize(int) const override { return -1; }
  int elementPriority() const override { return 0; }
};

// A component that sets rect transforms during layout: its own (a self controller, such as a
// content size fitter, runs first) or its children's (a layout group). Called top-down.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  virtual bool isSelfController() const { return false; }
};

}  // namespace engine
