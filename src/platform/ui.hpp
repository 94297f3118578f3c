#pragma once
// The UI model: canvases as UI roots, rectangles laid out by anchors, text labels, images,
// buttons, sliders, a scale tween that plays when enabled and a paged scroll-snap view.
//
// UI is laid out in a canvas's reference resolution and scaled to the screen, as mobile UIs
// are. A canvas may keep safe margins: content anchored to a point (anchorMin equal to anchorMax
// on an axis) anchors within the screen less the margins, while stretched anchors still reach
// the screen's edges, so backdrops cover the screen and buttons keep off its edges. A rectangle's position is its object's local position (x, y), measured from the anchor
// point in its parent's rectangle to its own pivot (for stretched anchors, the point of the anchor
// box at the pivot's fractions). Local scale acts around the pivot. An object without a UiRect
// takes its parent's rectangle. The UI gets the pointer before the 3D world.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflect.hpp"
#include "platform/render_frame.hpp"
#include "platform/tween.hpp"

namespace fb {

class FontFace;
class Input;
struct UiDrawOrder;
class Physics;
class World;

/// How a canvas turns the screen size into its scale.
enum class CanvasScaleMode {
  MatchWidthOrHeight,  // blends the width and height ratios by matchWidthOrHeight
  Expand,              // the smaller ratio: the whole reference resolution always fits on screen
};

/// Distances from the screen's edges, in a canvas's reference units.
struct UiMargins {
  float left = 0, top = 0, right = 0, bottom = 0;
  FB_RECORD(UiMargins)
  static void describe(RecordBuilder<UiMargins>& t);
};

/// Marks an object as a UI root. Canvases draw in `sortingOrder`, then in hierarchy order; within
/// one, objects draw depth first, later children on top. A canvas nested in one with the same
/// sortingOrder draws in its place there; with another sortingOrder it draws on its own. Either way
/// it lays out as the whole screen in its own reference units.
class Canvas : public Component {
  FB_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 scales by width, 1 by height
  UiMargins safeMargins;            // kept clear of point-anchored content
  static void describe(TypeBuilder<Canvas>& t);
  /// Screen pixels per reference unit for the given screen.
  float scaleFactor(Vec2 screen) const;
  void onEnable() override;   // registers with the engine's UiSystem
  void onDisable() override;  // unregisters
};

class UiRect final : public Component {
  FB_COMPONENT(UiRect)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  static void describe(TypeBuilder<UiRect>& t);

  /// The rectangle on screen, in pixels with the origin at the bottom left; includes the
  /// object's and its ancestors' local scale.
  ScreenRect screenRect(Vec2 screen) const;
  /// The same rectangle as [x, y, width, height] with the origin at the top left, as scripts
  /// and screenshots count pixels.
  Vec4 screenRectFromTopLeft(Vec2 screen) const;
  /// Size in reference units after anchoring.
  Vec2 size(Vec2 screen) const;
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
};

/// A label's text laid out as the renderer draws it, in screen pixels.
struct TextFit {
  ScreenRect rect;     // the label's rectangle
  Vec2 size{0, 0};     // the wrapped block: its widest line by its lines' height
  std::size_t lines = 0;
  bool fits = true;    // the block lies within the rectangle
};

class Text : public Graphic {
  FB_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 32;  // reference units
  TextAlign alignment = TextAlign::MiddleCenter;
  Text() { raycastTarget = false; }
  static void describe(TypeBuilder<Text>& t);
  /// Wraps the text at its rectangle's width in the UI font, as it is drawn; nullopt when the
  /// engine has no font to measure with (logged once).
  std::optional<TextFit> measure(Vec2 screen) const;
  /// `text` as the frames draw it: the same shared string until `text` changes.
  const std::shared_ptr<const std::string>& shownText() const { return shown_.get(text); }

 private:
  mutable SharedText shown_;
};

enum class ImageType { Simple, Filled };

class Image : public Graphic {
  FB_COMPONENT(Image)
 public:
  std::shared_ptr<const Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  static void describe(TypeBuilder<Image>& t);

  float fillAmount() const { return fillAmount_; }
  /// Kept within 0..1.
  void setFillAmount(float amount);
  /// Sizes the rectangle to the sprite's pixel size.
  void setNativeSize();
  void onCreate() override;  // brings an authored fill amount into 0..1

 private:
  float fillAmount_ = 1;
};

class Button : public Component {
  FB_COMPONENT(Button)
 public:
  bool interactable = true;
  Event onClick;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};
  Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};
  static void describe(TypeBuilder<Button>& t);

  /// Presses the button as a tap would (for input scripts and bots): clicks when interactable.
  void click();
  bool pressed() const { return pressed_; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

class Slider : public Component {
  FB_COMPONENT(Slider)
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<UiRect> fillRect;     // stretched from the left to the value
  Ref<UiRect> handleRect;   // placed at the value
  Event onValueChanged;     // gets the new value; runs only when the value really changes
  static void describe(TypeBuilder<Slider>& t);

  float value() const { return value_; }
  /// Clamps (and rounds with wholeNumbers); notifies only on a change.
  void setValue(float v);
  /// Sets without notifying (code restoring a stored value).
  void setValueWithoutNotify(float v);
  /// Moves the value to where a screen point lies along the slider.
  void dragTo(Vec2 screenPoint, Vec2 screen);
  float normalizedValue() const;
  void onUpdate() override;

 private:
  float value_ = 0;
};

/// Scales its object from `from` to `to` each time it is enabled.
class UIScaleTween : public Component {
  FB_COMPONENT(UIScaleTween)
 public:
  Vec3 from{0, 0, 0};
  Vec3 to{1, 1, 1};
  float duration = 0.3f;
  float delay = 0;
  Ease ease = Ease::OutBack;
  bool realtime = true;
  static void describe(TypeBuilder<UIScaleTween>& t);
  void onEnable() override;

 private:
  void play();
  Routine playAfterDelay();
  TweenHandle tween_;
  RoutineHandle delayRoutine_;
};

/// A paged scroll view: the children of `content` are its pages, one page wide each. A swipe or
/// the next and previous operations move by one page, snapping. The optional page arrows are
/// shown only while there is a page in their direction (none with a single page), checked when
/// the page changes and on every frame, so pages added at run time bring them in.
class ScrollSnap : public Component {
  FB_COMPONENT(ScrollSnap)
 public:
  Ref<GameObject> content;
  Ref<GameObject> previousButton;  // optional
  Ref<GameObject> nextButton;      // optional
  float pageWidth = 1280;     // reference units; 0 or less: the view's own width
  float snapSeconds = 0.25f;
  float swipeThreshold = 60;  // reference units
  Event onPageChanged;        // gets the new page index
  static void describe(TypeBuilder<ScrollSnap>& t);

  int pageCount() const;
  int currentPage() const { return page_; }
  void goToPage(int page, bool animate = true);
  void NextScreen();
  void PreviousScreen();
  void onEnable() override;
  /// Lays the pages side by side, one page width apart, so new pages fall into place, and shows
  /// the arrows that lead somewhere.
  void onUpdate() override;

 private:
  friend class UiSystem;
  void dragStart(Vec2 screenPoint);
  void dragMove(Vec2 screenPoint);
  void dragEnd(Vec2 screenPoint);
  void showArrows();
  float pixelsPerUnit() const;
  float pageStep() const;
  int page_ = 0;
  bool dragging_ = false;
  TweenHandle snapTween_;
  Vec2 dragOrigin_{0, 0};
  float contentStartX_ = 0;
};

/// Arranges its active children in a grid of `columns`, row by row from the top left, centred on
/// the object; each child's local position is set every frame, so children added at run time fall
/// into place.
class GridLayout : public Component {
  FB_COMPONENT(GridLayout)
 public:
  Vec2 cellSize{200, 200};
  Vec2 spacing{20, 20};
  int columns = 3;
  static void describe(TypeBuilder<GridLayout>& t);
  void onUpdate() override;
  /// Where the child at `index` of `count` sits.
  Vec2 cellPosition(int index, int count) const;
};

/// Layout, hit testing and pointer routing for every canvas.
class UiSystem {
 public:
  /// `fontPath` is the TrueType font labels are measured in, loaded when first needed.
  explicit UiSystem(std::string fontPath = {}, std::function<void(const std::string&)> log = {});
  ~UiSystem();
  /// The UI font, or null when it cannot be loaded (said once through the log).
  FontFace* font();

  /// The frame's pointer phase: UI first, then the collider under the pointer (through the main
  /// camera), with press, drag and release hooks on the object first pressed.
  void routePointer(Input& input, Physics& physics, const World& world, Vec2 screen);
  /// The topmost raycast target under a screen point, if any.
  GameObject* hit(Vec2 screenPoint, Vec2 screen) const;
  /// Appends the drawable UI in draw order.
  void collect(Vec2 screen, std::vector<UiDraw>& out) const;

  void registerCanvas(Canvas& canvas);
  void unregisterCanvas(Canvas& canvas);

 private:
  enum class Gesture { None, Ui, World };
  void beginGesture(Vec2 point, Physics& physics, const World& world, Vec2 screen);
  void continueGesture(Vec2 point, Vec2 screen);
  void endGesture(Vec2 point, Vec2 screen);
  void pressUi(GameObject& hitObject, Vec2 point, Vec2 screen);
  void releaseUi(Vec2 point, Vec2 screen);
  void pressWorld(Vec2 point, Physics& physics, const World& world);

  std::string fontPath_;
  std::function<void(const std::string&)> log_;
  std::unique_ptr<FontFace> font_;
  bool fontFailed_ = false;
  std::vector<Ref<Canvas>> canvases_;  // registration order
  std::unique_ptr<UiDrawOrder> drawOrder_;  // kept, so ordering the canvases allocates nothing
  Gesture gesture_ = Gesture::None;
  Ref<Component> uiHandler_;           // Button, Slider or ScrollSnap the press landed on, if any
  Ref<GameObject> pressedWorld_;
};

}  // namespace fb

FB_ENUM(fb::TextAlign, FB_ENUM_VALUE(fb::TextAlign, UpperLeft), FB_ENUM_VALUE(fb::TextAlign, UpperCenter),
        FB_ENUM_VALUE(fb::TextAlign, UpperRight), FB_ENUM_VALUE(fb::TextAlign, MiddleLeft),
        FB_ENUM_VALUE(fb::TextAlign, MiddleCenter), FB_ENUM_VALUE(fb::TextAlign, MiddleRight),
        FB_ENUM_VALUE(fb::TextAlign, LowerLeft), FB_ENUM_VALUE(fb::TextAlign, LowerCenter),
        FB_ENUM_VALUE(fb::TextAlign, LowerRight))
FB_ENUM(fb::FillMethod, FB_ENUM_VALUE(fb::FillMethod, Horizontal), FB_ENUM_VALUE(fb::FillMethod, Vertical),
        FB_ENUM_VALUE(fb::FillMethod, Radial360))
FB_ENUM(fb::CanvasScaleMode, FB_ENUM_VALUE(fb::CanvasScaleMode, MatchWidthOrHeight),
        FB_ENUM_VALUE(fb::CanvasScaleMode, Expand))
FB_ENUM(fb::ImageType, FB_ENUM_VALUE(fb::ImageType, Simple), FB_ENUM_VALUE(fb::ImageType, Filled))
