#include "forms/form.h"

#include "automation/error.h"
#include "forms/accessibility.h"
#include "forms/command_button.h"
#include "forms/control_widget.h"
#include "forms/dispatch_scope.h"
#include "forms/event_loop.h"
#include "forms/gui_font.h"
#include "forms/handler_errors.h"
#include "forms/pointer.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>

namespace corvimo::forms {
namespace {

std::vector<Form*> g_forms;
std::vector<Form*> g_modalStack;
Form* g_lastActive = nullptr;
std::function<void(Form&, long)> g_helpHandler;
std::map<int, std::function<void(Form&)>> g_modalObservers;
int g_nextObserverId = 1;

// Border and caption of a window, in pixels, per border style.
constexpr int kBorderPixels = 3;
constexpr int kSizableBorderPixels = 4;
constexpr int kCaptionPixels = 19;

// Brings a shown window above the others. Qt's offscreen platform stacks no
// windows and warns on every raise, which would fill the console of each
// headless run and benchmark with a line nobody can act on.
void RaiseWindow(QWidget* window) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  window->raise();
}

int ToPixels(int twips, int twipsPerPixel) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / twipsPerPixel));
}

}  // namespace

// The top-level window of a form.
class FormWidget : public QWidget, public detail::WidgetLink {
 public:
  explicit FormWidget(Form* form) : QWidget(nullptr), detail::WidgetLink(nullptr), form_(form) {}
  void DetachForm() { form_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Only the form decides when it closes: a window without a control box
    // can't be closed from the title bar or by the desktop.
    event->ignore();
    if (form_ != nullptr) form_->HandleCloseRequest();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (form_ != nullptr && event->type() == QEvent::ActivationChange)
      form_->HandleActivation(isActiveWindow());
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    // The window system hides a window it minimizes (the operator shows the
    // desktop); that hiding is spontaneous, and the form is still shown.
    // Only code hides a form.
    if (form_ != nullptr && !event->spontaneous()) form_->HandleHidden();
  }
  void resizeEvent(QResizeEvent* event) override { QWidget::resizeEvent(event); }
  void keyPressEvent(QKeyEvent* event) override {
    if (form_ == nullptr) return QWidget::keyPressEvent(event);
    // A key that a control left unused comes up here; the control has
    // already given Enter and Esc to the buttons.
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && dynamic_cast<detail::WidgetLink*>(focus) != nullptr) {
      event->ignore();
      return;
    }
    if (event->key() == Qt::Key_F1) {
      form_->RequestHelp();
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
      if (form_->HandleDialogKey(nullptr, event->key())) return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  Form* form_;
};

Form::Form(const QString& name)
    : name_(name), dispatch_(std::make_shared<detail::FormDispatch>()), font_{.name = GuiFontFace()} {
  detail::InstallAccessibleFactory();
  auto* widget = new FormWidget(this);
  widget->setObjectName(name);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  widget_ = widget;
  g_forms.push_back(this);
  ApplyWindowFlags();
  ApplyAccessibleRole();
  ApplyFont();
  ApplyColors();
  ApplyGeometry();
}

Form::~Form() {
  destroying_ = true;
  life_.reset();
  EndModalLoop();
  g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end());
  g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), this), g_modalStack.end());
  if (g_lastActive == this) g_lastActive = nullptr;
  for (auto& control : controls_) control->DetachWidget();
  focused_ = nullptr;
  defaultButton_ = nullptr;
  cancelButton_ = nullptr;
  controls_.clear();
  if (widget_ != nullptr) {
    static_cast<FormWidget*>(widget_.data())->DetachForm();
    widget_->hide();
    // Released from inside one of its own handlers, the window or one of its
    // controls may be in the middle of an event; it goes once they are over.
    dispatch_->Release(widget_.data());
  }
}

void Form::SetBorderStyle(FormBorder border) {
  border_ = border;
  ApplyWindowFlags();
  ApplyAccessibleRole();
  ApplyGeometry();
}

void Form::SetAlert(bool alert) {
  alert_ = alert;
  ApplyAccessibleRole();
}

void Form::ApplyAccessibleRole() {
  if (widget_ == nullptr) return;
  QAccessible::Role role = QAccessible::Dialog;
  if (alert_) {
    role = QAccessible::AlertMessage;
  } else if (border_ == FormBorder::Sizable) {
    role = QAccessible::Window;
  }
  widget_->setProperty(detail::kWindowRoleProperty, static_cast<int>(role));
}

void Form::SetControlBox(bool controlBox) {
  controlBox_ = controlBox;
  ApplyWindowFlags();
}

void Form::SetShowInTaskbar(bool show) {
  showInTaskbar_ = show;
  ApplyWindowFlags();
}

void Form::SetIcon(const QIcon& icon) {
  if (widget_ != nullptr) widget_->setWindowIcon(icon);
}

QString Form::Caption() const { return widget_ != nullptr ? widget_->windowTitle() : QString(); }

void Form::SetCaption(const QString& caption) {
  if (widget_ != nullptr) widget_->setWindowTitle(caption);
}

int Form::NonClientWidth() const {
  switch (border_) {
    case FormBorder::None:
      return 0;
    case FormBorder::Sizable:
      return 2 * kSizableBorderPixels * Screen::TwipsPerPixelX();
    default:
      return 2 * kBorderPixels * Screen::TwipsPerPixelX();
  }
}

int Form::NonClientHeight() const {
  switch (border_) {
    case FormBorder::None:
      return 0;
    case FormBorder::Sizable:
      return (2 * kSizableBorderPixels + kCaptionPixels) * Screen::TwipsPerPixelY();
    default:
      return (2 * kBorderPixels + kCaptionPixels) * Screen::TwipsPerPixelY();
  }
}

void Form::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyGeometry();
}

void Form::ApplyGeometry() {
  if (widget_ == nullptr) return;
  const int tppX = Screen::TwipsPerPixelX();
  const int tppY = Screen::TwipsPerPixelY();
  const QSize inner(std::max(1, ToPixels(ScaleWidth(), tppX)), std::max(1, ToPixels(ScaleHeight(), tppY)));
  if (border_ == FormBorder::Sizable) {
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    widget_->resize(inner);
  } else {
    widget_->setFixedSize(inner);
  }
  widget_->move(ToPixels(left_, tppX), ToPixels(top_, tppY));
}

void Form::ApplyWindowFlags() {
  if (widget_ == nullptr) return;
  Qt::WindowFlags flags = border_ == FormBorder::Sizable ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint;
  if (border_ == FormBorder::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint;
    if (controlBox_) {
      flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if (border_ == FormBorder::Sizable) flags |= Qt::WindowMinMaxButtonsHint;
    }
  }
  if (topmost_) flags |= Qt::WindowStaysOnTopHint;
  if (widget_->windowFlags() == flags) return;
  // New flags hide a shown window; it comes back at once, and the hiding is
  // no end of a modal show.
  const bool wasVisible = widget_->isVisible();
  reflagging_ = true;
  widget_->setWindowFlags(flags);
  if (wasVisible) widget_->show();
  reflagging_ = false;
}

void Form::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (widget_ != nullptr) widget_->setEnabled(enabled);
}

void Form::SetMousePointer(PointerShape shape) {
  pointer_ = shape;
  if (widget_ == nullptr) return;
  if (shape == PointerShape::Default) {
    widget_->unsetCursor();
  } else {
    widget_->setCursor(CursorFor(shape));
  }
}

void Form::SetTopmost(bool topmost) {
  topmost_ = topmost;
  ApplyWindowFlags();
  if (topmost && widget_ != nullptr && widget_->isVisible()) RaiseWindow(widget_);
}

void Form::SetBackColor(OleColor color) {
  backColor_ = color;
  ApplyColors();
}

void Form::ApplyColors() {
  if (widget_ == nullptr) return;
  QPalette palette = widget_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, ToQColor(backColor_));
  }
  widget_->setPalette(palette);
  widget_->setAutoFillBackground(true);
}

void Form::SetFontName(const QString& name) {
  font_.name = name;
  ApplyFont();
}
void Form::SetFontSize(double points) {
  font_.SetSize(points, name_);
  ApplyFont();
}
void Form::SetFontBold(bool bold) {
  font_.bold = bold;
  ApplyFont();
}
void Form::SetFontItalic(bool italic) {
  font_.italic = italic;
  ApplyFont();
}

void Form::ApplyFont() {
  if (widget_ == nullptr) return;
  widget_->setFont(font_.ToQFont());
}

int Form::TextWidth(const QString& text) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  int widest = 0;
  for (const QString& line :
       QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  return widest * Screen::TwipsPerPixelX();
}

int Form::TextHeight(const QString& text) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  const auto lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).count(u'\n') + 1;
  return static_cast<int>(lines) * metrics.lineSpacing() * Screen::TwipsPerPixelY();
}

int Form::WrappedTextHeight(const QString& text, int widthTwips) const {
  const QFontMetrics metrics(widget_ != nullptr ? widget_->font() : QFont());
  const int widthPixels = std::max(1, widthTwips / Screen::TwipsPerPixelX());
  const QRect box = metrics.boundingRect(QRect(0, 0, widthPixels, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft,
                                         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  return box.height() * Screen::TwipsPerPixelY();
}

void Form::Load() {
  if (loaded_ || destroying_) return;
  loaded_ = true;
  std::weak_ptr<int> life = life_;
  RunFormEvent("Load", [this] { OnLoad(); });
  if (life.expired() || !loaded_) return;
  for (Control* control : Controls()) control->OnFormLoaded();
}

void Form::Show() {
  Load();
  if (!loaded_ || widget_ == nullptr) return;
  BringForward();
}

void Form::BringForward() {
  widget_->show();
  RaiseWindow(widget_);
  widget_->activateWindow();
  // A window hidden while it was active can stay the window system's focus
  // window (Qt's offscreen platform keeps it so); activating it again then
  // changes nothing there, and the application makes it its active window
  // itself.
  QWindow* handle = widget_->windowHandle();
  if (handle != nullptr && QGuiApplication::focusWindow() == handle &&
      QApplication::activeWindow() != widget_) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(widget_.data());
    QT_WARNING_POP
  }
}

void Form::ShowModal() {
  if (Visible()) {
    automation::Raise(400, name_, QStringLiteral("Form already displayed; can't show modally"));
  }
  Load();
  if (!loaded_ || widget_ == nullptr) return;
  std::weak_ptr<int> life = life_;
  Form* owner = Screen::ActiveForm();

  QEventLoop loop;
  modalLoop_ = &loop;
  g_modalStack.push_back(this);
  detail::NoteNestedLoop();
  widget_->setWindowModality(Qt::ApplicationModal);
  BringForward();
  if (owner != nullptr && owner != this && owner->Widget() != nullptr && widget_->windowHandle() != nullptr) {
    widget_->windowHandle()->setTransientParent(owner->Widget()->windowHandle());
  }
  QTimer::singleShot(0, widget_.data(), [this, life] {
    if (!life.expired() && modalLoop_ != nullptr) NotifyModalShown();
  });
  if (widget_->isVisible() && loaded_) loop.exec();
  if (life.expired()) return;  // the form was released while it waited

  modalLoop_ = nullptr;
  g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), this), g_modalStack.end());
  if (widget_ != nullptr && !widget_->isVisible()) {
    widget_->setWindowModality(Qt::NonModal);
    if (widget_->windowHandle() != nullptr) widget_->windowHandle()->setTransientParent(nullptr);
  }
}

void Form::NotifyModalShown() {
  std::vector<std::function<void(Form&)>> observers;
  for (const auto& [id, observer] : g_modalObservers) observers.push_back(observer);
  std::weak_ptr<int> life = life_;
  for (const auto& observer : observers) {
    if (life.expired() || modalLoop_ == nullptr) return;
    // Observers run inside the modal wait, from the event loop.
    try {
      observer(*this);
    } catch (...) {
      detail::ReportCurrentHandlerError(QStringLiteral("modal observer of %1").arg(name_));
    }
  }
}

void Form::EndModalLoop() {
  if (modalLoop_ != nullptr) modalLoop_->quit();
}

void Form::Hide() {
  if (widget_ != nullptr) widget_->hide();
  EndModalLoop();
}

void Form::HandleHidden() {
  if (reflagging_) return;
  if (g_lastActive == this) g_lastActive = nullptr;
  EndModalLoop();
}

void Form::SetFocus() {
  if (widget_ == nullptr || !widget_->isVisible()) return;
  if (widget_->isMinimized()) widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
  BringForward();
}

bool Form::Visible() const { return widget_ != nullptr && widget_->isVisible(); }

void Form::Unload() { UnloadWithMode(UnloadMode::Code); }

void Form::UnloadWithMode(UnloadMode mode) {
  if (!loaded_ || destroying_) return;
  std::weak_ptr<int> life = life_;
  bool cancel = false;
  RunFormEvent("QueryUnload", [&] { OnQueryUnload(cancel, mode); });
  if (life.expired() || cancel || !loaded_) return;
  RunFormEvent("Unload", [&] { OnUnload(cancel); });
  if (life.expired() || cancel || !loaded_) return;
  loaded_ = false;
  focused_ = nullptr;
  for (auto& control : controls_) control->OnFormUnloaded();
  if (widget_ != nullptr) widget_->hide();
  EndModalLoop();
}

void Form::HandleCloseRequest() {
  if (!controlBox_ || !loaded_) return;
  UnloadWithMode(UnloadMode::ControlMenu);
}

void Form::HandleActivation(bool active) {
  if (!active || g_lastActive == this) return;
  Form* previous = g_lastActive;
  g_lastActive = this;
  std::weak_ptr<int> life = life_;
  if (previous != nullptr && previous->EventsEnabled()) {
    previous->RunFormEvent("Deactivate", [previous] { previous->OnDeactivate(); });
    if (life.expired()) return;
  }
  if (EventsEnabled()) RunFormEvent("Activate", [this] { OnActivate(); });
}

void Form::RequestHelp() {
  if (!g_helpHandler || helpContext_ == 0 || !EventsEnabled()) return;
  auto handler = g_helpHandler;
  RunFormEvent("Help", [&] { handler(*this, helpContext_); });
}

void Form::RunFormEvent(const char* event, const std::function<void()>& run) {
  detail::RunHandler(dispatch_, {name_, QString::fromLatin1(event)}, run);
}

bool Form::HandleDialogKey(Control* focused, int qtKey) {
  if (!EventsEnabled()) return false;
  if (qtKey == Qt::Key_Escape) {
    CommandButton* button = cancelButton_;
    if (button == nullptr || !button->CanBePressed()) return false;
    button->PerformClick();
    return true;
  }
  if (focused != nullptr && focused->Kind() == ControlKind::CommandButton) {
    static_cast<CommandButton*>(focused)->PerformClick();
    return true;
  }
  CommandButton* button = defaultButton_;
  if (button == nullptr || !button->CanBePressed()) return false;
  // Enter presses the default button as a click would: the focus moves to
  // it first, so the box being edited finishes its LostFocus work before
  // the button runs.
  button->PressAfterFocus();
  return true;
}

void Form::SetDefaultButton(CommandButton* button, bool isDefault) {
  if (isDefault) {
    CommandButton* previous = defaultButton_;
    defaultButton_ = button;
    if (previous != nullptr && previous != button) previous->ShowAsDefault(false);
    button->ShowAsDefault(true);
  } else if (defaultButton_ == button) {
    defaultButton_ = nullptr;
    button->ShowAsDefault(false);
  }
}

void Form::SetCancelButton(CommandButton* button, bool isCancel) {
  if (isCancel) {
    cancelButton_ = button;
  } else if (cancelButton_ == button) {
    cancelButton_ = nullptr;
  }
}

std::vector<Control*> Form::Controls() const {
  std::vector<Control*> list;
  list.reserve(controls_.size());
  for (const auto& control : controls_) list.push_back(control.get());
  return list;
}

Control* Form::FindControl(const QString& name, int index) const {
  for (const auto& control : controls_) {
    if (control->Index() == index && control->Name().compare(name, Qt::CaseInsensitive) == 0)
      return control.get();
  }
  return nullptr;
}

void Form::CheckContainer(Control* container) const {
  if (container == nullptr) return;
  if (&container->Parent() != this || !container->IsContainer()) {
    automation::Raise(automation::errc::InvalidProcedureCall, name_,
                      QStringLiteral("Only a picture box or frame of the same form can hold controls"));
  }
}

void Form::Adopt(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }

void Form::CollectHeld(Control* container, std::vector<Control*>& held) const {
  for (const auto& control : controls_) {
    if (control->container_ != container) continue;
    CollectHeld(control.get(), held);
    held.push_back(control.get());
  }
}

void Form::RemoveControl(Control* control) {
  // A container goes with what it holds, the innermost first, so that no
  // control is left pointing at a container that is gone.
  std::vector<Control*> removed;
  if (control->IsContainer()) CollectHeld(control, removed);
  removed.push_back(control);
  for (Control* gone : removed) {
    if (gone->leaveArray_) gone->leaveArray_();
    if (static_cast<Control*>(defaultButton_) == gone) defaultButton_ = nullptr;
    if (static_cast<Control*>(cancelButton_) == gone) cancelButton_ = nullptr;
    const auto it =
        std::find_if(controls_.begin(), controls_.end(), [gone](const auto& c) { return c.get() == gone; });
    if (it != controls_.end()) controls_.erase(it);
  }
}

void Form::CopyElement(Control& to, const Control& from) { to.CopyFrom(from); }

void Form::RaiseAlreadyLoaded(const QString& name, int index) {
  automation::Raise(kErrAlreadyLoaded, name,
                    QStringLiteral("Object '%1(%2)' already loaded").arg(name).arg(index));
}

Form* Screen::ActiveForm() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr) return nullptr;
  for (Form* form : g_forms) {
    if (form->Widget() == active) return form;
  }
  return nullptr;
}

void SetHelpHandler(std::function<void(Form&, long)> handler) { g_helpHandler = std::move(handler); }

int AddModalObserver(std::function<void(Form&)> observer) {
  const int id = g_nextObserverId++;
  g_modalObservers[id] = std::move(observer);
  return id;
}

void RemoveModalObserver(int id) { g_modalObservers.erase(id); }

std::vector<Form*> ModalForms() { return g_modalStack; }

}  // namespace corvimo::forms
