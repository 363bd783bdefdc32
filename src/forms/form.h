#pragma once

#include "forms/colors.h"
#include "forms/control.h"
#include "forms/control_array.h"
#include "forms/font_state.h"
#include "forms/screen.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QEventLoop;

namespace corvimo::forms::detail {
class FormDispatch;
}

// A window of the system. A window is a subclass of Form: its constructor
// lays out the design (controls, places in twips, captions), the virtual On*
// members are its form events, and the controls' std::function members are
// the control events. For example:
//
//   class FormAsk : public forms::Form {
//    public:
//     FormAsk() : Form("FormAsk") {
//       SetBorderStyle(FormBorder::FixedDialog);
//       SetControlBox(false);
//       Move(0, 0, 4000, 2000);
//       txtValue = Add<TextBox>("txtValue", {120, 120, 3600, 285});
//       cmdOK = Add<CommandButton>("cmdOK", {2520, 600, 1200, 360});
//       cmdOK->SetCaption("OK");
//       cmdOK->SetDefault(true);
//       cmdOK->Click = [this] { Hide(); };
//     }
//    protected:
//     void OnLoad() override { txtValue->SetText("0"); }
//    private:
//     TextBox* txtValue;
//     CommandButton* cmdOK;
//   };
//
//   FormAsk ask;
//   ask.ShowModal();   // returns when OK hides the window
//
// Life of a form: Load (first use or Show) runs OnLoad; Show shows it
// modeless, ShowModal shows it and waits, processing events, until the form
// hides or unloads; Unload runs OnQueryUnload and OnUnload, hides the window
// and ends a modal show. The C++ object is the form's reference: its
// destructor is the form's terminate and releases the window. A form that is
// shown again after Unload loads again (OnLoad runs once more).
namespace corvimo::forms {

class CommandButton;

enum class FormBorder { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };

// Why a form unloads.
enum class UnloadMode { ControlMenu = 0, Code = 1, AppWindows = 2, TaskManager = 3 };

class Form {
 public:
  explicit Form(const QString& name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const QString& Name() const { return name_; }
  QWidget* Widget() const { return widget_.data(); }

  // Window style; set in the constructor.
  FormBorder BorderStyle() const { return border_; }
  void SetBorderStyle(FormBorder border);
  bool ControlBox() const { return controlBox_; }
  void SetControlBox(bool controlBox);
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void SetShowInTaskbar(bool show);
  void SetIcon(const QIcon& icon);

  QString Caption() const;
  void SetCaption(const QString& caption);

  // A window that says something and waits for the answer (a message box):
  // assistive technology reads it out as an alert when it appears. Other
  // windows are dialogs to it. The window's accessible name is its caption.
  bool Alert() const { return alert_; }
  void SetAlert(bool alert);

  // Outer place and size in twips, the border and caption included; Scale*
  // is the inner area that holds the controls.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { Move(left, top_); }
  void SetTop(int top) { Move(left_, top); }
  void SetWidth(int width) { Move(left_, top_, width, height_); }
  void SetHeight(int height) { Move(left_, top_, width_, height); }
  void Move(int left, int top) { Move(left, top, width_, height_); }
  void Move(int left, int top, int width, int height);
  int ScaleWidth() const { return width_ - NonClientWidth(); }
  int ScaleHeight() const { return height_ - NonClientHeight(); }
  // The border and caption, in twips: width and height minus the inner area.
  // Fixed sizes per border style, so layouts come out the same on every
  // desktop.
  int NonClientWidth() const;
  int NonClientHeight() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  forms::PointerShape MousePointer() const { return pointer_; }
  void SetMousePointer(forms::PointerShape shape);
  long HelpContextID() const { return helpContext_; }
  void SetHelpContextID(long context) { helpContext_ = context; }
  // Keeps the window above all windows that are not topmost.
  bool Topmost() const { return topmost_; }
  void SetTopmost(bool topmost);
  OleColor BackColor() const { return backColor_; }
  void SetBackColor(OleColor color);

  // The form's own font: the font of TextWidth and TextHeight, and the font
  // that controls added later start with.
  const QString& FontName() const { return font_.name; }
  void SetFontName(const QString& name);
  double FontSize() const { return font_.size; }
  void SetFontSize(double points);
  bool FontBold() const { return font_.bold; }
  void SetFontBold(bool bold);
  bool FontItalic() const { return font_.italic; }
  void SetFontItalic(bool italic);

  // Text measured in the form's font, in twips: the widest line and the
  // height of all lines; the height of the text broken into words at a width.
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
  int WrappedTextHeight(const QString& text, int widthTwips) const;

  void Load();
  bool IsLoaded() const { return loaded_; }
  void Show();
  // Shows the form modally and returns when code hides or unloads it (a
  // window that the desktop minimizes is still shown modally). Raises 400
  // when the form is already shown modeless.
  void ShowModal();
  bool IsShownModal() const { return modalLoop_ != nullptr; }
  void Hide();
  void Unload();
  bool Visible() const;
  // Brings a shown window forward: restores it when the desktop minimized
  // it, raises it and makes it the active window. A hidden window stays
  // hidden. (A minimized modal window is still shown modally: only Hide and
  // Unload end a modal show.)
  void SetFocus();

  // The controls in the order they were added.
  std::vector<Control*> Controls() const;
  // A control by name (case-insensitive) and array index (-1 for none).
  Control* FindControl(const QString& name, int index = -1) const;
  // The focused control, nullptr when none.
  Control* ActiveControl() const { return focused_; }
  CommandButton* DefaultButton() const { return defaultButton_; }
  CommandButton* CancelButton() const { return cancelButton_; }

  // Design: adds a control to the form or to a container (picture box or
  // frame) of the form.
  template <class T>
  T* Add(const QString& name, Bounds bounds = {}, Control* container = nullptr) {
    return AddControl<T>(name, -1, bounds, container);
  }
  template <class T>
  T* Add(ControlArray<T>& array, int index, Bounds bounds = {}, Control* container = nullptr) {
    if (array.Exists(index)) RaiseAlreadyLoaded(array.Name(), index);
    T* control = AddControl<T>(array.Name(), index, bounds, container);
    array.Insert(index, control);
    return control;
  }
  // A new element of an array, a copy of its lowest element in its
  // container, place and properties, but not visible (as new elements of an
  // array have always started). Raises 360 when the index is taken and 340
  // when the array is empty.
  template <class T>
  T* LoadElement(ControlArray<T>& array, int index) {
    if (array.Exists(index)) RaiseAlreadyLoaded(array.Name(), index);
    T* model = array.At(array.LBound());
    T* control = AddControl<T>(array.Name(), index, Bounds{}, model->Container());
    CopyElement(*control, *model);
    array.Insert(index, control);
    return control;
  }
  // Removes an element added by LoadElement or Add. An element that holds
  // controls (a picture box or frame) takes them with it, and they leave
  // their arrays.
  template <class T>
  void UnloadElement(ControlArray<T>& array, int index) {
    T* control = array.At(index);
    array.Erase(index);
    RemoveControl(control);
  }

 protected:
  virtual void OnLoad() {}
  // The form became the active window of the application.
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnQueryUnload(bool& /*cancel*/, UnloadMode /*mode*/) {}
  virtual void OnUnload(bool& /*cancel*/) {}

 private:
  friend class Control;
  friend class CommandButton;
  friend class FormWidget;

  template <class T>
  T* AddControl(const QString& name, int index, Bounds bounds, Control* container) {
    CheckContainer(container);
    auto control = std::unique_ptr<T>(new T(ControlSite(*this, name, index, container)));
    T* raw = control.get();
    Adopt(std::move(control));
    if (bounds.width != 0 || bounds.height != 0 || bounds.left != 0 || bounds.top != 0) {
      raw->Move(bounds.left, bounds.top, bounds.width, bounds.height);
    }
    return raw;
  }
  void CheckContainer(Control* container) const;
  void Adopt(std::unique_ptr<Control> control);
  void RemoveControl(Control* control);
  // The controls a container holds, at any depth, each after what it holds.
  void CollectHeld(Control* container, std::vector<Control*>& held) const;
  static void CopyElement(Control& to, const Control& from);
  [[noreturn]] static void RaiseAlreadyLoaded(const QString& name, int index);

  bool EventsEnabled() const { return loaded_ && !destroying_; }
  // Runs a form event (Load, Activate, ...) through the toolkit's one
  // handler wrapper (detail::RunHandler, forms/dispatch_scope.h).
  void RunFormEvent(const char* event, const std::function<void()>& run);
  // Shows the window and makes it the active window.
  void BringForward();
  void SetDefaultButton(CommandButton* button, bool isDefault);
  void SetCancelButton(CommandButton* button, bool isCancel);
  // Enter and Esc: the focused button, the default button, the cancel
  // button. True when the key was used.
  bool HandleDialogKey(Control* focused, int qtKey);
  void RequestHelp();
  void HandleCloseRequest();
  void HandleActivation(bool active);
  void HandleHidden();
  void UnloadWithMode(UnloadMode mode);
  void ApplyWindowFlags();
  void ApplyAccessibleRole();
  void ApplyGeometry();
  void ApplyFont();
  void ApplyColors();
  void EndModalLoop();
  void NotifyModalShown();

  QString name_;
  QPointer<QWidget> widget_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::shared_ptr<detail::FormDispatch> dispatch_;

  FormBorder border_ = FormBorder::FixedDialog;
  bool controlBox_ = true;
  bool showInTaskbar_ = true;
  bool topmost_ = false;
  bool alert_ = false;
  int left_ = 0;
  int top_ = 0;
  int width_ = 4800;
  int height_ = 3600;
  bool enabled_ = true;
  forms::PointerShape pointer_ = forms::PointerShape::Default;
  long helpContext_ = 0;
  OleColor backColor_ = kSysColorButtonFace;
  FontState font_;

  bool loaded_ = false;
  bool destroying_ = false;
  bool reflagging_ = false;
  QEventLoop* modalLoop_ = nullptr;
  Control* focused_ = nullptr;
  CommandButton* defaultButton_ = nullptr;
  CommandButton* cancelButton_ = nullptr;
};

// Help: F1 on a form asks this handler to show the form's help context.
void SetHelpHandler(std::function<void(Form& form, long helpContext)> handler);

// Modal windows, for tests that answer them: an observer runs, inside the
// modal wait, each time a form has been shown modally. Returns an id for
// RemoveModalObserver.
int AddModalObserver(std::function<void(Form&)> observer);
void RemoveModalObserver(int id);
// The forms now shown modally, the innermost last.
std::vector<Form*> ModalForms();

}  // namespace corvimo::forms
