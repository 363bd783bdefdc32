// The life of a form's window: created and released, loaded, shown (modal
// or not), activated, hidden and unloaded; and the forms the program has
// open and waits on.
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

// Brings a shown window above the others. Qt's offscreen platform stacks no
// windows and warns on every raise, which would fill the console of each
// headless run and benchmark with a line nobody can act on.
void RaiseWindow(QWidget* window) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  window->raise();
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

void Form::SetTopmost(bool topmost) {
  topmost_ = topmost;
  ApplyWindowFlags();
  if (topmost && widget_ != nullptr && widget_->isVisible()) RaiseWindow(widget_);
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
