#pragma once

#include "forms/colors.h"
#include "forms/font_state.h"
#include "forms/screen.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// The base of every control of a form. A control keeps the properties the
// windows are written against (geometry in twips relative to its container,
// Tag, font, colours, enabled and visible as set) and raises the events of a
// window control: GotFocus and LostFocus, KeyDown, KeyPress and KeyUp with the
// key by reference (set it to 0 to drop the key), MouseDown and MouseUp.
//
// Events are std::function members; assign a handler, for example
//   txtName->LostFocus = [this] { SelectText(*txtName, false); };
// Events fire while the form is loaded: the constructor of a form lays out its
// design without raising any, and its load and everything after do raise them.
namespace corvimo::forms {

class Form;
class Control;

template <class T>
class ControlArray;

namespace detail {
template <class Base>
class ControlWidget;
}  // namespace detail

enum class ControlKind {
  CommandButton,
  TextBox,
  Label,
  OptionButton,
  CheckBox,
  ComboBox,
  PictureBox,
  Frame,
  Line,
  VScrollBar,
  TabStrip,
  Timer,
  ImageList,
};

enum class TextAlign { Left = 0, Right = 1, Center = 2 };
enum class Border { None = 0, FixedSingle = 1 };

// Shift state of key and mouse events, and mouse buttons.
inline constexpr std::int16_t kShiftMask = 1;
inline constexpr std::int16_t kCtrlMask = 2;
inline constexpr std::int16_t kAltMask = 4;
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

// Key codes of KeyDown and KeyUp (letters and digits are their upper-case
// character codes).
namespace vk {
inline constexpr std::int16_t Back = 8;
inline constexpr std::int16_t Tab = 9;
inline constexpr std::int16_t Return = 13;
inline constexpr std::int16_t Shift = 16;
inline constexpr std::int16_t Control = 17;
inline constexpr std::int16_t Menu = 18;
inline constexpr std::int16_t Escape = 27;
inline constexpr std::int16_t Space = 32;
inline constexpr std::int16_t PageUp = 33;
inline constexpr std::int16_t PageDown = 34;
inline constexpr std::int16_t End = 35;
inline constexpr std::int16_t Home = 36;
inline constexpr std::int16_t Left = 37;
inline constexpr std::int16_t Up = 38;
inline constexpr std::int16_t Right = 39;
inline constexpr std::int16_t Down = 40;
inline constexpr std::int16_t Insert = 45;
inline constexpr std::int16_t Delete = 46;
inline constexpr std::int16_t F1 = 112;
}  // namespace vk

// A place and size in twips.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where a new control goes; only a form makes one (see Form::Add).
class ControlSite {
 public:
  Form& form;
  QString name;
  int index;
  Control* container;

 private:
  friend class Form;
  ControlSite(Form& f, QString n, int i, Control* c) : form(f), name(std::move(n)), index(i), container(c) {}
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const QString& Name() const { return name_; }
  // Index in its control array; -1 for a control that is not in one.
  int Index() const { return index_; }
  Form& Parent() const { return form_; }
  // The picture box or frame that holds the control; nullptr for the form.
  Control* Container() const { return container_; }
  // Moves the control into another picture box or frame (nullptr: onto the
  // form); Left and Top stay as they are, now relative to the new container.
  void SetContainer(Control* container);
  bool IsContainer() const { return kind_ == ControlKind::PictureBox || kind_ == ControlKind::Frame; }
  // The Qt widget, for tests and painting; nullptr for a timer or image list.
  QWidget* Widget() const { return widget_.data(); }

  const QString& Tag() const { return tag_; }
  void SetTag(const QString& tag) { tag_ = tag; }

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  void SetLeft(int left) { Move(left, bounds_.top); }
  void SetTop(int top) { Move(bounds_.left, top); }
  void SetWidth(int width) { Move(bounds_.left, bounds_.top, width, bounds_.height); }
  void SetHeight(int height) { Move(bounds_.left, bounds_.top, bounds_.width, height); }
  void Move(int left, int top) { Move(left, top, bounds_.width, bounds_.height); }
  virtual void Move(int left, int top, int width, int height);

  // Visible and Enabled read back as set, whatever the container shows.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop);
  QString ToolTipText() const { return toolTip_; }
  void SetToolTipText(const QString& text);
  forms::PointerShape MousePointer() const { return pointer_; }
  void SetMousePointer(forms::PointerShape shape);

  // Font; controls without a font (line, timer, image list, scroll bar)
  // ignore these.
  virtual bool HasFont() const { return widget_ != nullptr; }
  const QString& FontName() const { return font_.name; }
  void SetFontName(const QString& name);
  double FontSize() const { return font_.size; }
  void SetFontSize(double points);
  bool FontBold() const { return font_.bold; }
  void SetFontBold(bool bold);
  bool FontItalic() const { return font_.italic; }
  void SetFontItalic(bool italic);

  OleColor BackColor() const { return backColor_; }
  void SetBackColor(OleColor color);
  OleColor ForeColor() const { return foreColor_; }
  void SetForeColor(OleColor color);

  // Gives the control the keyboard focus. While its window is shown, a
  // control that is hidden or disabled raises error 5.
  void SetFocus();
  // True while this control is the focused control of its form.
  bool HasFocus() const;
  // 0 brings the control to the front of its container, 1 sends it back.
  void ZOrder(int position = 0);
  void Refresh();

  // Assistive technology (a screen reader, a tool that drives the windows
  // through the accessibility bus) knows a control by its role, its name
  // and its state. The name is what the operator sees: a button, option,
  // check box or frame is named by its own caption and a label by its text.
  // A box, list or picture that shows no caption of its own is named by the
  // controls that label it on the window, their shown texts read in the
  // order given (a grid box: its row title, then its column title); the
  // name follows them whenever their texts change.
  void SetLabels(std::vector<Control*> labels);
  // A control whose shown text tells more about this one (the explanation
  // beside an option); read as the control's description.
  void SetDescriptionLabel(Control* label);

  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<void(std::int16_t& keyCode, std::int16_t shift)> KeyDown;
  std::function<void(std::int16_t& keyCode, std::int16_t shift)> KeyUp;
  std::function<void(std::int16_t& keyAscii)> KeyPress;
  // x and y in twips from the control's top left corner.
  std::function<void(std::int16_t button, std::int16_t shift, int x, int y)> MouseDown;
  std::function<void(std::int16_t button, std::int16_t shift, int x, int y)> MouseUp;

 protected:
  Control(const ControlSite& site, ControlKind kind);

  // Installs the widget (the control's constructor creates it as a child of
  // ParentWidgetForNew()) and gives it the control's state.
  void SetWidget(QWidget* widget);
  // Replaces the widget with another one, carrying the state over.
  void ReplaceWidget(QWidget* widget);
  QWidget* ParentWidgetForNew() const;

  // For containers: the widget that holds the children, and the offset of
  // their origin in it, in pixels.
  virtual QWidget* ChildHost() const { return widget_.data(); }
  virtual QPoint ChildOrigin() const { return {}; }
  // Where the container's children start, in pixels of its widget.
  QPoint PixelOriginInParent() const;

  virtual void ApplyGeometry();
  virtual void ApplyFont();
  virtual void ApplyColors();
  // Whether a click gives the control the focus, and whether Tab visits it.
  virtual bool CanTakeFocus() const { return false; }
  // Whether a click moves the focus before MouseDown runs. An entry box
  // takes the focus first: its MouseDown may open the keypad, whose value
  // must come after the LostFocus work of the box that was left. A button
  // raises MouseDown first, so that a press on Cancel is known before the
  // box being left acts on its edit.
  virtual bool FocusBeforeMouseDown() const { return false; }
  // A mouse button went down and came up over the control while a handler
  // of the press processed events; a button completes its click here.
  virtual void OnPressCompletedEarly() {}
  // The access key of the caption ("&Next >") was pressed. True: the
  // control has used it; false: Qt's own handling goes on.
  virtual bool OnAccessKey() { return false; }
  // A control whose value the mouse wheel changes (a list, a scroll bar, a
  // tab strip) takes the wheel only while it has the focus.
  virtual bool WheelChangesValue() const { return false; }
  // Copies the design properties of another element of the same array.
  virtual void CopyFrom(const Control& other);
  // Drops the widget's link back to this control before either goes.
  virtual void DetachWidget();
  // The form loaded or unloaded: a timer starts or stops.
  virtual void OnFormLoaded() {}
  virtual void OnFormUnloaded() {}

  // Runs an event handler. Returns false when the control no longer exists
  // afterwards (the handler unloaded it), so the caller must not touch it.
  template <class F, class... A>
  bool Fire(const F& handler, A&&... args) {
    if (!handler || !EventsEnabled()) return true;
    std::weak_ptr<int> life = life_;
    F copy = handler;
    RunHandler([&] { copy(std::forward<A>(args)...); });
    return !life.expired();
  }
  bool EventsEnabled() const;
  std::weak_ptr<int> Life() const { return life_; }
  // Deletes an object of the control (its timer, a widget it no longer
  // uses) once no handler of its form is running any more.
  void ReleaseObject(QObject* object);
  // Gives the control the focus as a press on it does, so that the control
  // that had it finishes its LostFocus before the press acts. False when
  // the control no longer exists afterwards.
  bool TakeFocusForPress(Qt::FocusReason reason);

  // Keyboard, focus and mouse input as the widget receives it.
  void HandleKeyPress(QKeyEvent* event, const std::function<void(QKeyEvent*)>& base);
  void HandleKeyRelease(QKeyEvent* event, const std::function<void(QKeyEvent*)>& base);
  void HandleFocusIn(QFocusEvent* event);
  void HandleFocusOut(QFocusEvent* event);
  void HandleMousePress(QMouseEvent* event, const std::function<void(QMouseEvent*)>& base);
  void HandleMouseRelease(QMouseEvent* event, const std::function<void(QMouseEvent*)>& base);
  // An access key of the control's caption; true when the control used it.
  bool HandleAccessKey();
  // False: the wheel is not for this control now.
  bool AcceptsWheel() const;

  // Characters typed into the control pass here after KeyPress; false drops
  // the character (a text box at its maximum length).
  virtual bool AcceptsTypedCharacter(std::int16_t /*keyAscii*/) { return true; }

  // The text the control shows, as it names the controls it labels: a
  // caption without its access-key marks, a box's text.
  virtual QString ShownText() const { return {}; }
  // The control's accessible name when no label names it; empty leaves it
  // to Qt, which reads the caption or text.
  virtual QString OwnAccessibleName() const { return {}; }
  // Gives the widget the accessible name and description (a control whose
  // widget has parts of its own gives them the name too).
  virtual void ApplyAccessibleTexts(const QString& name, const QString& description);
  // The shown text changed: the controls this one labels are named anew.
  void ShownTextChanged();
  // Names the control again from its labels or its own caption.
  void UpdateAccessibleTexts();

  Form& form_;

 private:
  friend class Form;
  template <class Base>
  friend class detail::ControlWidget;
  template <class T>
  friend class ControlArray;

  // Runs a handler of the control through the toolkit's one handler
  // wrapper (detail::RunHandler, forms/dispatch_scope.h), named after the
  // control.
  void RunHandler(const std::function<void()>& run);
  void ApplyAll();

  // Where a press stands while its handlers run: a release that arrives
  // meanwhile (a handler processed events) is noted with its place.
  enum class PressEnd { None, Inside, Outside };
  Qt::MouseButton pressButton_ = Qt::NoButton;
  PressEnd pressEnd_ = PressEnd::None;
  // Set by the control array that holds the control: takes the control out
  // of it when the control is unloaded with its container.
  std::function<void()> leaveArray_;

  ControlKind kind_;
  QString name_;
  int index_;
  Control* container_;
  QPointer<QWidget> widget_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  QString tag_;
  Bounds bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = true;
  QString toolTip_;
  // The controls that name and describe this one, and those that this one
  // names or describes (kept both ways, so either may go first).
  std::vector<Control*> labels_;
  Control* descriptionLabel_ = nullptr;
  std::vector<Control*> labelled_;
  forms::PointerShape pointer_ = forms::PointerShape::Default;
  FontState font_;

 protected:
  OleColor backColor_ = kSysColorButtonFace;
  OleColor foreColor_ = kSysColorButtonText;
  bool backColorSet_ = false;
};

}  // namespace corvimo::forms
