#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/engine.hpp"
#include "platform/font.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/world.hpp"

// Layout model. Every UI object has a frame that maps its own coordinates to its canvas's
// reference units (an origin and a scale; UI never rotates) and a rectangle in that frame:
//  - a canvas: the frame is the canvas itself, the rectangle the whole screen in reference units;
//  - an object with a UiRect: the frame's origin is its pivot, placed at the anchor reference
//    point (the anchor box lerped by the pivot, which for unstretched anchors is the anchor
//    point) plus its local position, and scaled by its local scale; so scale acts around the
//    pivot and carries over to the children;
//  - an object without one: its parent's rectangle, with its local scale applied around the
//    parent's pivot; its position is ignored.
// A nested canvas lays out as the whole screen again, in its own reference units.
// Each frame also carries its safe rectangle: the canvas's screen less its safe margins, clipped
// to each rectangle on the way down. An axis anchored to a point anchors in the parent's safe
// rectangle; a stretched axis spans the parent's whole rectangle.

namespace fb {

namespace {

struct Layout {
  Vec2 origin{0, 0};  // frame origin, canvas reference units
  Vec2 scale{1, 1};   // frame units -> reference units
  Vec2 min{0, 0}, max{0, 0};  // rectangle in frame units
  Vec2 safeMin{0, 0}, safeMax{0, 0};  // where point anchors lie, frame units
  float pixelsPerUnit = 1;

  Vec2 toReference(Vec2 local) const { return origin + scale * local; }
  ScreenRect screenRect() const {
    Vec2 a = toReference(min) * pixelsPerUnit, b = toReference(max) * pixelsPerUnit;
    return {glm::min(a, b), glm::max(a, b)};
  }
};

Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) { return a + (b - a) * t; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

Canvas* enabledCanvas(const GameObject& object) {
  Canvas* canvas = object.getComponent<Canvas>();
  return canvas && canvas->enabled() ? canvas : nullptr;
}

/// The canvas an object lays out in: its own, else the nearest above it.
Canvas* enclosingCanvas(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (Canvas* canvas = enabledCanvas(*o)) return canvas;
  return nullptr;
}

Layout canvasLayout(const Canvas& canvas, Vec2 screen) {
  Layout layout;
  layout.pixelsPerUnit = canvas.scaleFactor(screen);
  layout.max = screen / layout.pixelsPerUnit;
  const UiMargins& m = canvas.safeMargins;
  layout.safeMin = glm::clamp(Vec2(m.left, m.bottom), Vec2(0), layout.max);
  layout.safeMax = glm::max(layout.safeMin, layout.max - Vec2(m.right, m.top));
  return layout;
}

/// Objects outside any canvas lay out in the screen itself, one unit a pixel.
Layout screenLayout(Vec2 screen) {
  Layout layout;
  layout.max = layout.safeMax = screen;
  return layout;
}

/// The parent's safe rectangle in the child's frame, clipped to the child's rectangle. A rect that
/// reaches beyond its parent's on an axis (a scrolled page, partly or wholly out of view) keeps
/// its own there, so what it holds lays out the same wherever it is scrolled to.
void clipSafeRect(const Layout& parent, Layout& child) {
  constexpr float kSlack = 1e-3f;
  for (int axis = 0; axis < 2; ++axis) {
    float lo = child.min[axis], hi = child.max[axis];
    if (std::abs(child.scale[axis]) > 1e-6f) {  // a rect scaled to nothing keeps its own
      auto inChild = [&](Vec2 p) { return (parent.toReference(p)[axis] - child.origin[axis]) / child.scale[axis]; };
      const float edgeA = inChild(parent.min), edgeB = inChild(parent.max);
      const bool withinParent = std::min(edgeA, edgeB) <= lo + kSlack && std::max(edgeA, edgeB) >= hi - kSlack;
      if (withinParent) {
        const float a = inChild(parent.safeMin), b = inChild(parent.safeMax);
        lo = glm::clamp(std::min(a, b), child.min[axis], child.max[axis]);
        hi = glm::clamp(std::max(a, b), lo, child.max[axis]);
      }
    }
    child.safeMin[axis] = lo;
    child.safeMax[axis] = hi;
  }
}

Layout childLayout(const Layout& parent, const GameObject& object, Vec2 screen) {
  if (const Canvas* canvas = enabledCanvas(object)) return canvasLayout(*canvas, screen);
  Vec2 localScale = xy(object.transform().localScale);
  const UiRect* rect = object.getComponent<UiRect>();
  Layout layout = parent;
  layout.scale = parent.scale * localScale;
  if (!rect) return layout;

  Vec2 boxMin = parent.min, boxMax = parent.max;
  for (int axis = 0; axis < 2; ++axis) {
    if (rect->anchorMin[axis] != rect->anchorMax[axis]) continue;
    boxMin[axis] = parent.safeMin[axis];
    boxMax[axis] = parent.safeMax[axis];
  }
  Vec2 anchorLow = lerp(boxMin, boxMax, rect->anchorMin);
  Vec2 anchorHigh = lerp(boxMin, boxMax, rect->anchorMax);
  Vec2 size = (boxMax - boxMin) * (rect->anchorMax - rect->anchorMin) + rect->sizeDelta;
  Vec2 pivotInParent = lerp(anchorLow, anchorHigh, rect->pivot) + xy(object.transform().localPosition);
  layout.origin = parent.toReference(pivotInParent);
  layout.min = -rect->pivot * size;
  layout.max = (Vec2(1) - rect->pivot) * size;
  clipSafeRect(parent, layout);
  return layout;
}

Layout layoutOf(const GameObject& object, Vec2 screen) {
  if (const Canvas* canvas = enabledCanvas(object)) return canvasLayout(*canvas, screen);
  Layout parent = object.parent() ? layoutOf(*object.parent(), screen) : screenLayout(screen);
  return childLayout(parent, object, screen);
}

/// Appends the child indices from the top-level object down to `object`: ordering these orders
/// objects depth first.
void appendHierarchyPosition(const GameObject& object, std::vector<std::size_t>& out) {
  const std::size_t start = out.size();
  for (const GameObject* o = &object; o; o = o->parent()) {
    std::size_t index = 0;
    if (const GameObject* parent = o->parent()) {
      while (index < parent->childCount() && parent->child(index) != o) ++index;
    } else {
      auto& roots = o->engine().world().roots();
      while (index < roots.size() && roots[index].get() != o) ++index;
    }
    out.push_back(index);
  }
  std::reverse(out.begin() + std::ptrdiff_t(start), out.end());
}

/// A nested canvas with its parent's sortingOrder draws as part of it; otherwise on its own.
bool drawsOnItsOwn(const Canvas& canvas) {
  const GameObject* parent = canvas.gameObject().parent();
  const Canvas* outer = parent ? enclosingCanvas(*parent) : nullptr;
  return !outer || outer->sortingOrder != canvas.sortingOrder;
}

}  // namespace

/// The canvases that draw as roots, in draw order. Rebuilt every frame into the same storage.
struct UiDrawOrder {
  struct Root {
    Canvas* canvas;
    std::size_t registered;         // ties keep registration order
    std::size_t pathStart, pathEnd;  // its hierarchy position, in `paths`
  };
  std::vector<Root> roots;
  std::vector<std::size_t> paths;

  void build(const std::vector<Ref<Canvas>>& registered) {
    roots.clear();
    paths.clear();
    for (std::size_t i = 0; i < registered.size(); ++i) {
      Canvas* canvas = registered[i].get();
      if (!canvas || !canvas->isActiveAndEnabled() || !drawsOnItsOwn(*canvas)) continue;
      const std::size_t start = paths.size();
      appendHierarchyPosition(canvas->gameObject(), paths);
      roots.push_back({canvas, i, start, paths.size()});
    }
    // std::sort rather than a stable sort, which takes a buffer from the heap every time.
    std::sort(roots.begin(), roots.end(), [this](const Root& a, const Root& b) {
      if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
      auto pathOf = [this](const Root& r) {
        return std::span<const std::size_t>(paths.data() + r.pathStart, r.pathEnd - r.pathStart);
      };
      auto pa = pathOf(a), pb = pathOf(b);
      if (!std::equal(pa.begin(), pa.end(), pb.begin(), pb.end()))
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
      return a.registered < b.registered;
    });
  }
};

namespace {

template <class Visit>
void walk(GameObject& object, const Layout& layout, int sortingOrder, Vec2 screen, Visit& visit) {
  visit(object, layout);
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    GameObject& child = *object.child(i);
    if (!child.activeSelf()) continue;
    const Canvas* nested = enabledCanvas(child);
    if (nested && nested->sortingOrder != sortingOrder) continue;  // drawn as a root of its own
    walk(child, childLayout(layout, child, screen), sortingOrder, screen, visit);
  }
}

/// Visits every active object under every canvas, back to front.
template <class Visit>
void forEachInDrawOrder(const std::vector<Ref<Canvas>>& canvases, UiDrawOrder& order, Vec2 screen, Visit visit) {
  order.build(canvases);
  for (const UiDrawOrder::Root& root : order.roots)
    walk(root.canvas->gameObject(), canvasLayout(*root.canvas, screen), root.canvas->sortingOrder, screen, visit);
}

bool contains(const ScreenRect& rect, Vec2 point) {
  return point.x >= rect.min.x && point.x <= rect.max.x && point.y >= rect.min.y && point.y <= rect.max.y;
}

Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color tinted(const Image& image) {
  const Button* button = image.getComponent<Button>();
  if (!button || !button->enabled()) return image.color;
  if (!button->interactable) return image.color * button->disabledTint;
  if (button->pressed()) return image.color * button->pressedTint;
  return image.color;
}

UiDraw imageDraw(const Image& image, const Layout& layout) {
  UiDraw draw;
  draw.kind = UiDraw::Kind::Image;
  draw.rect = layout.screenRect();
  draw.color = tinted(image);
  draw.sprite = image.sprite;
  draw.filled = image.imageType == ImageType::Filled;
  draw.fillMethod = image.fillMethod;
  draw.fillOrigin = image.fillOrigin;
  draw.fillAmount = image.fillAmount();
  return draw;
}

UiDraw textDraw(const Text& text, const Layout& layout) {
  UiDraw draw;
  draw.kind = UiDraw::Kind::Text;
  draw.rect = layout.screenRect();
  draw.color = text.color;
  draw.text = text.shownText();
  // Scale tweens pop labels in with their panels, so the frame's scale counts as well.
  draw.fontSize = text.fontSize * layout.pixelsPerUnit * std::abs(layout.scale.y);
  draw.align = text.alignment;
  return draw;
}

/// The first Button, Slider or ScrollSnap on the object or above it, up to its canvas.
Component* pointerHandler(GameObject& hitObject) {
  for (GameObject* o = &hitObject; o; o = o->parent()) {
    for (auto& c : o->components()) {
      bool handles = dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get()) ||
                     dynamic_cast<ScrollSnap*>(c.get());
      if (handles && c->enabled()) return c.get();
    }
    if (enabledCanvas(*o)) break;
  }
  return nullptr;
}

/// Calls a pointer hook on every enabled component; a hook may add or destroy components.
void sendPointerHook(GameObject& object, void (Component::*hook)()) {
  std::vector<Ref<Component>> targets;
  for (auto& c : object.components()) targets.emplace_back(c.get());
  for (auto& ref : targets)
    if (Component* c = ref.get(); c && c->isActiveAndEnabled()) (c->*hook)();
}

}  // namespace

// --- Canvas and UiRect ------------------------------------------------------------------------

void UiMargins::describe(RecordBuilder<UiMargins>& t) {
  t.FB_FIELD(left).FB_FIELD(top).FB_FIELD(right).FB_FIELD(bottom);
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
  t.FB_FIELD(sortingOrder);
  t.FB_FIELD(scaleMode);
  t.FB_FIELD(referenceResolution);
  t.FB_FIELD(matchWidthOrHeight);
  t.FB_FIELD(safeMargins);
}

float Canvas::scaleFactor(Vec2 screen) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const Vec2 ratio = screen / referenceResolution;
  if (scaleMode == CanvasScaleMode::Expand) return std::min(ratio.x, ratio.y);
  float m = glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::pow(ratio.x, 1 - m) * std::pow(ratio.y, m);
}

void Canvas::onEnable() { engine().ui().registerCanvas(*this); }
void Canvas::onDisable() { engine().ui().unregisterCanvas(*this); }

void UiRect::describe(TypeBuilder<UiRect>& t) {
  t.FB_FIELD(anchorMin);
  t.FB_FIELD(anchorMax);
  t.FB_FIELD(pivot);
  t.FB_FIELD(sizeDelta);
}

ScreenRect UiRect::screenRect(Vec2 screen) const { return layoutOf(gameObject(), screen).screenRect(); }

Vec4 UiRect::screenRectFromTopLeft(Vec2 screen) const {
  ScreenRect r = screenRect(screen);
  return {r.min.x, screen.y - r.max.y, r.max.x - r.min.x, r.max.y - r.min.y};
}

Vec2 UiRect::size(Vec2 screen) const {
  Layout layout = layoutOf(gameObject(), screen);
  return layout.max - layout.min;
}

// --- Graphics ---------------------------------------------------------------------------------

void Text::describe(TypeBuilder<Text>& t) {
  t.FB_FIELD(text);
  t.FB_FIELD(color);
  t.FB_FIELD(fontSize);
  t.FB_FIELD(alignment);
  t.FB_FIELD(raycastTarget);
}

std::optional<TextFit> Text::measure(Vec2 screen) const {
  FontFace* font = engine().ui().font();
  if (!font) return std::nullopt;
  UiDraw draw = textDraw(*this, layoutOf(gameObject(), screen));
  TextFit fit;
  fit.rect = draw.rect;
  if (text.empty() || !(draw.fontSize >= 1)) return fit;  // drawn as nothing
  const GlyphSize glyphs = glyphSizeFor(draw.fontSize);
  const Vec2 room = draw.rect.max - draw.rect.min;
  TextBlock block = measureText(font->metrics(glyphs.pixels), text, room.x, glyphs.scale);
  fit.size = block.size;
  fit.lines = block.lines;
  constexpr float kSlack = 0.01f;  // as the line breaker allows
  fit.fits = block.size.x <= room.x + kSlack && block.size.y <= room.y + kSlack;
  return fit;
}

void Image::describe(TypeBuilder<Image>& t) {
  t.FB_FIELD(sprite);
  t.FB_FIELD(color);
  t.FB_FIELD(imageType);
  t.FB_FIELD(fillMethod);
  t.FB_FIELD(fillOrigin);
  t.field("fillAmount", &Image::fillAmount_);
  t.FB_FIELD(raycastTarget);
}

void Image::setFillAmount(float amount) { fillAmount_ = glm::clamp(amount, 0.0f, 1.0f); }

void Image::onCreate() { setFillAmount(fillAmount_); }

void Image::setNativeSize() {
  UiRect* rect = getComponent<UiRect>();
  if (rect && sprite) rect->sizeDelta = Vec2(sprite->width, sprite->height);
}

// --- Button and Slider ------------------------------------------------------------------------

void Button::describe(TypeBuilder<Button>& t) {
  t.FB_FIELD(interactable);
  t.FB_FIELD(onClick);
  t.FB_FIELD(pressedTint);
  t.FB_FIELD(disabledTint);
}

void Button::click() {
  if (interactable && isActiveAndEnabled()) onClick.invoke();
}

void Slider::describe(TypeBuilder<Slider>& t) {
  t.FB_FIELD(minValue);
  t.FB_FIELD(maxValue);
  t.FB_FIELD(wholeNumbers);
  t.FB_FIELD(interactable);
  t.field("value", &Slider::value_);
  t.FB_FIELD(fillRect);
  t.FB_FIELD(handleRect);
  t.FB_FIELD(onValueChanged);
}

void Slider::setValueWithoutNotify(float v) {
  float low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
  v = std::min(std::max(v, low), high);
  value_ = wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
  float before = value_;
  setValueWithoutNotify(v);
  if (value_ != before) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return glm::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::dragTo(Vec2 screenPoint, Vec2 screen) {
  const UiRect* rect = getComponent<UiRect>();
  if (!rect) return;
  ScreenRect r = rect->screenRect(screen);
  float width = r.max.x - r.min.x;
  if (width <= 0) return;
  float t = glm::clamp((screenPoint.x - r.min.x) / width, 0.0f, 1.0f);
  setValue(minValue + t * (maxValue - minValue));
}

void Slider::onUpdate() {
  float t = normalizedValue();
  if (UiRect* fill = fillRect.get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = t;
  }
  if (UiRect* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

// --- UIScaleTween -----------------------------------------------------------------------------

void UIScaleTween::describe(TypeBuilder<UIScaleTween>& t) {
  t.FB_FIELD(from);
  t.FB_FIELD(to);
  t.FB_FIELD(duration);
  t.FB_FIELD(delay);
  t.FB_FIELD(ease);
  t.FB_FIELD(realtime);
}

void UIScaleTween::onEnable() {
  engine().tweens().cancel(tween_);
  stopRoutine(delayRoutine_);
  transform().localScale = from;
  if (delay > 0) delayRoutine_ = startRoutine(playAfterDelay());
  else play();
}

void UIScaleTween::play() {
  TweenOptions options;
  options.ease = ease;
  options.realtime = realtime;
  tween_ = engine().tweens().scale(gameObject(), to, duration, options);
}

Routine UIScaleTween::playAfterDelay() {
  co_await WaitRealtime(delay);
  if (isActiveAndEnabled()) play();  // the component may have been disabled meanwhile
}

// --- ScrollSnap -------------------------------------------------------------------------------

void ScrollSnap::describe(TypeBuilder<ScrollSnap>& t) {
  t.FB_FIELD(content);
  t.FB_FIELD(previousButton);
  t.FB_FIELD(nextButton);
  t.FB_FIELD(pageWidth);
  t.FB_FIELD(snapSeconds);
  t.FB_FIELD(swipeThreshold);
  t.FB_FIELD(onPageChanged);
  t.FB_OP(NextScreen);
  t.FB_OP(PreviousScreen);
}

int ScrollSnap::pageCount() const { return content ? static_cast<int>(content->childCount()) : 0; }

void ScrollSnap::goToPage(int page, bool animate) {
  GameObject* pages = content.get();
  if (!pages) return;
  page = std::clamp(page, 0, std::max(0, pageCount() - 1));
  Vec3 target = pages->transform().localPosition;
  target.x = -static_cast<float>(page) * pageStep();
  engine().tweens().cancel(snapTween_);
  if (animate) {
    TweenOptions options;
    options.realtime = true;
    snapTween_ = engine().tweens().moveLocal(*pages, target, snapSeconds, options);
  } else {
    pages->transform().localPosition = target;
  }
  bool changed = page != page_;
  page_ = page;
  showArrows();
  if (changed) onPageChanged.invoke(static_cast<float>(page));
}

void ScrollSnap::showArrows() {
  if (previousButton) previousButton->setActive(page_ > 0);
  if (nextButton) nextButton->setActive(page_ < pageCount() - 1);
}

void ScrollSnap::NextScreen() { goToPage(page_ + 1); }
void ScrollSnap::PreviousScreen() { goToPage(page_ - 1); }
void ScrollSnap::onEnable() {
  dragging_ = false;
  goToPage(page_, false);
}

float ScrollSnap::pageStep() const {
  if (pageWidth > 0) return pageWidth;
  const UiRect* view = getComponent<UiRect>();
  return view ? view->size(engine().screenSize()).x : 0;
}

void ScrollSnap::onUpdate() {
  showArrows();
  GameObject* pages = content.get();
  if (!pages) return;
  const float step = pageStep();
  for (std::size_t i = 0; i < pages->childCount(); ++i) {
    Vec3& at = pages->child(i)->transform().localPosition;
    at.x = static_cast<float>(i) * step;
    at.y = 0;
  }
  // A page as wide as the view changes with the screen: at rest the current page stays in view.
  if (!dragging_ && !engine().tweens().isRunning(snapTween_))
    pages->transform().localPosition.x = -static_cast<float>(page_) * step;
}

// --- GridLayout -----------------------------------------------------------------------------------

void GridLayout::describe(TypeBuilder<GridLayout>& t) {
  t.FB_FIELD(cellSize).FB_FIELD(spacing).FB_FIELD(columns);
}

Vec2 GridLayout::cellPosition(int index, int count) const {
  const int cols = std::max(1, std::min(columns, std::max(count, 1)));
  const int rows = (count + cols - 1) / cols;
  const Vec2 step = cellSize + spacing;
  const float width = cols * step.x - spacing.x;
  const float height = rows * step.y - spacing.y;
  const int col = index % cols, row = index / cols;
  return {-width / 2 + cellSize.x / 2 + col * step.x, height / 2 - cellSize.y / 2 - row * step.y};
}

void GridLayout::onUpdate() {
  std::vector<GameObject*> shown;
  for (std::size_t i = 0; i < gameObject().childCount(); ++i)
    if (GameObject* c = gameObject().child(i); c->activeSelf() && !c->isDestroyQueued()) shown.push_back(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    Vec2 p = cellPosition(static_cast<int>(i), static_cast<int>(shown.size()));
    shown[i]->transform().localPosition = {p.x, p.y, shown[i]->transform().localPosition.z};
  }
}

float ScrollSnap::pixelsPerUnit() const {
  const Canvas* canvas = enclosingCanvas(gameObject());
  return canvas ? canvas->scaleFactor(engine().screenSize()) : 1;
}

void ScrollSnap::dragStart(Vec2 screenPoint) {
  engine().tweens().cancel(snapTween_);
  dragging_ = true;
  dragOrigin_ = screenPoint;
  contentStartX_ = content ? content->transform().localPosition.x : 0;
}

void ScrollSnap::dragMove(Vec2 screenPoint) {
  if (GameObject* pages = content.get())
    pages->transform().localPosition.x = contentStartX_ + (screenPoint.x - dragOrigin_.x) / pixelsPerUnit();
}

void ScrollSnap::dragEnd(Vec2 screenPoint) {
  float moved = (screenPoint.x - dragOrigin_.x) / pixelsPerUnit();
  dragging_ = false;
  if (moved < -swipeThreshold) goToPage(page_ + 1);       // swiped left: the next page comes in
  else if (moved > swipeThreshold) goToPage(page_ - 1);
  else goToPage(page_);                                   // snaps back
}

// --- UiSystem ---------------------------------------------------------------------------------

UiSystem::UiSystem(std::string fontPath, std::function<void(const std::string&)> log)
    : fontPath_(std::move(fontPath)), log_(std::move(log)), drawOrder_(std::make_unique<UiDrawOrder>()) {}

UiSystem::~UiSystem() = default;

FontFace* UiSystem::font() {
  if (font_ || fontFailed_) return font_.get();
  std::string error;
  font_ = fontPath_.empty() ? nullptr : FontFace::load(fontPath_, error);
  if (!font_) {
    fontFailed_ = true;
    if (log_) log_("UI: no font to measure text with: " + (fontPath_.empty() ? "none configured" : error));
  }
  return font_.get();
}

void UiSystem::registerCanvas(Canvas& canvas) {
  for (auto& ref : canvases_)
    if (ref.get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void UiSystem::unregisterCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& ref) { return !ref || ref.get() == &canvas; });
}

void UiSystem::collect(Vec2 screen, std::vector<UiDraw>& out) const {
  forEachInDrawOrder(canvases_, *drawOrder_, screen, [&](GameObject& object, const Layout& layout) {
    for (auto& c : object.components()) {
      if (!c->enabled()) continue;
      std::optional<UiDraw> draw;
      if (auto* image = dynamic_cast<const Image*>(c.get())) draw = imageDraw(*image, layout);
      else if (auto* text = dynamic_cast<const Text*>(c.get())) draw = textDraw(*text, layout);
      if (draw && draw->color.a > 0) out.push_back(std::move(*draw));
    }
  });
}

GameObject* UiSystem::hit(Vec2 screenPoint, Vec2 screen) const {
  GameObject* topmost = nullptr;
  forEachInDrawOrder(canvases_, *drawOrder_, screen, [&](GameObject& object, const Layout& layout) {
    for (auto& c : object.components()) {
      auto* graphic = dynamic_cast<const Graphic*>(c.get());
      if (graphic && graphic->enabled() && graphic->raycastTarget && contains(layout.screenRect(), screenPoint))
        topmost = &object;
    }
  });
  return topmost;
}

// A press is one gesture from down to up. A down and an up in the same frame make a whole tap;
// an up then a down (a fresh press while the last one ends) end the old gesture first.
void UiSystem::routePointer(Input& input, Physics& physics, const World& world, Vec2 screen) {
  Vec2 point = input.pointerPosition();
  bool endsOldGesture = input.pointerWentUp() && gesture_ != Gesture::None;
  if (endsOldGesture) endGesture(point, screen);
  if (input.pointerWentDown()) {
    beginGesture(point, physics, world, screen);
  } else if (gesture_ != Gesture::None && input.pointerHeld()) {
    continueGesture(point, screen);
  }
  if (gesture_ != Gesture::None && !input.pointerHeld()) endGesture(point, screen);
}

void UiSystem::beginGesture(Vec2 point, Physics& physics, const World& world, Vec2 screen) {
  if (GameObject* hitObject = hit(point, screen)) pressUi(*hitObject, point, screen);
  else pressWorld(point, physics, world);
}

void UiSystem::pressUi(GameObject& hitObject, Vec2 point, Vec2 screen) {
  gesture_ = Gesture::Ui;  // even a plain image keeps the press from the world
  Component* handler = pointerHandler(hitObject);
  uiHandler_ = handler;
  if (auto* button = dynamic_cast<Button*>(handler)) button->pressed_ = button->interactable;
  else if (auto* slider = dynamic_cast<Slider*>(handler); slider && slider->interactable) slider->dragTo(point, screen);
  else if (auto* scroll = dynamic_cast<ScrollSnap*>(handler)) scroll->dragStart(point);
}

void UiSystem::pressWorld(Vec2 point, Physics& physics, const World& world) {
  Camera* camera = Camera::main(world);
  if (!camera) return;
  Vec3 origin, direction;
  camera->screenPointToRay(point, origin, direction);
  std::optional<RaycastHit> result = physics.raycast(origin, direction);
  if (!result || !result->collider) return;
  GameObject& object = result->collider->gameObject();
  gesture_ = Gesture::World;
  pressedWorld_ = &object;
  sendPointerHook(object, &Component::onPointerDown);
}

void UiSystem::continueGesture(Vec2 point, Vec2 screen) {
  if (gesture_ == Gesture::World) {
    if (GameObject* object = pressedWorld_.get()) sendPointerHook(*object, &Component::onPointerDrag);
    return;
  }
  Component* handler = uiHandler_.get();
  if (auto* slider = dynamic_cast<Slider*>(handler); slider && slider->interactable && slider->isActiveAndEnabled())
    slider->dragTo(point, screen);
  else if (auto* scroll = dynamic_cast<ScrollSnap*>(handler); scroll && scroll->isActiveAndEnabled())
    scroll->dragMove(point);
}

void UiSystem::endGesture(Vec2 point, Vec2 screen) {
  if (gesture_ == Gesture::World) {
    if (GameObject* object = pressedWorld_.get()) sendPointerHook(*object, &Component::onPointerUp);
  } else if (gesture_ == Gesture::Ui) {
    releaseUi(point, screen);
  }
  gesture_ = Gesture::None;
  uiHandler_.reset();
  pressedWorld_.reset();
}

void UiSystem::releaseUi(Vec2 point, Vec2 screen) {
  Component* handler = uiHandler_.get();
  if (auto* button = dynamic_cast<Button*>(handler)) {
    bool wasPressed = button->pressed_;
    button->pressed_ = false;
    GameObject* under = hit(point, screen);
    bool overSameButton = under && pointerHandler(*under) == button;
    if (wasPressed && overSameButton) button->click();
  } else if (auto* scroll = dynamic_cast<ScrollSnap*>(handler); scroll && scroll->isActiveAndEnabled()) {
    scroll->dragEnd(point);
  }
}

FB_REGISTER_COMPONENT(Canvas)
FB_REGISTER_COMPONENT(UiRect)
FB_REGISTER_COMPONENT(Text)
FB_REGISTER_COMPONENT(Image)
FB_REGISTER_COMPONENT(Button)
FB_REGISTER_COMPONENT(Slider)
FB_REGISTER_COMPONENT(UIScaleTween)
FB_REGISTER_COMPONENT(ScrollSnap)
FB_REGISTER_COMPONENT(GridLayout)

}  // namespace fb
