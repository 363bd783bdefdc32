/*
 * Shows a row of tabs over empty pages, so the window lays its own panels on the framed area.
 * Strip wraps a QTabWidget whose bar is a Bar tied to this control, and the bar's currentChanged
 * goes to OnBarChanged. That handler keeps selected_ as the chosen index, runs BeforeClick, and
 * then either puts the old tab back or records the new one and runs Click.
 */
#include "forms/tab_strip.h"

#include "automation/error.h"
#include "forms/control_widget.h"

#include <QTabBar>
#include <QTabWidget>

namespace corvimo::forms {

class TabStrip::Bar : public detail::ControlWidget<QTabBar> {
 public:
  explicit Bar(TabStrip* owner) : detail::ControlWidget<QTabBar>(owner) {}
};

// A tab widget with empty pages: it draws the tabs and the framed area.
class TabStrip::Strip : public QTabWidget {
 public:
  Strip(TabStrip* owner, QWidget* parent) : QTabWidget(parent) {
    auto* bar = new Bar(owner);
    setTabBar(bar);
    bar->setFocusPolicy(Qt::TabFocus);
  }
  QTabBar* Tabs() const { return tabBar(); }
};

namespace {
// Unchecked cast, which holds only while Widget() is the Strip set in the constructor.
QTabWidget* Tabs(QWidget* widget) { return static_cast<QTabWidget*>(widget); }
}  // namespace

TabStrip::TabStrip(const ControlSite& site) : Control(site, ControlKind::TabStrip) {
  auto* strip = new Strip(this, ParentWidgetForNew());
  QObject::connect(strip->Tabs(), &QTabBar::currentChanged, [this](int index) { OnBarChanged(index); });
  SetWidget(strip);
}

int TabStrip::AddTab(const QString& caption, const QString& key, const QString& toolTip) {
  auto* tabs = Tabs(Widget());
  auto* page = new QWidget;
  // The key rides on the page, so TabKey and IndexOfKey find it by index; keys may repeat, and
  // IndexOfKey returns the first match.
  page->setProperty("corvimoKey", key);
  const int index = tabs->addTab(page, caption);
  tabs->setTabToolTip(index, toolTip);
  // Only the first added tab becomes current, so its index is taken as chosen; later tabs leave
  // selected_ alone.
  if (selected_ == -1) selected_ = tabs->currentIndex();
  return index;
}

int TabStrip::TabCount() const { return Tabs(Widget())->count(); }

QString TabStrip::TabCaption(int index) const { return Tabs(Widget())->tabText(index); }

void TabStrip::SetTabCaption(int index, const QString& caption) {
  if (index < 0 || index >= TabCount())
    automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
  Tabs(Widget())->setTabText(index, caption);
}

QString TabStrip::TabKey(int index) const {
  QWidget* page = Tabs(Widget())->widget(index);
  return page != nullptr ? page->property("corvimoKey").toString() : QString();
}

QString TabStrip::TabToolTip(int index) const { return Tabs(Widget())->tabToolTip(index); }

void TabStrip::SetTabToolTip(int index, const QString& toolTip) {
  Tabs(Widget())->setTabToolTip(index, toolTip);
}

int TabStrip::IndexOfKey(const QString& key) const {
  for (int i = 0; i < TabCount(); ++i) {
    if (TabKey(i) == key) return i;
  }
  return -1;
}

void TabStrip::SetSelectedIndex(int index) {
  if (index < 0 || index >= TabCount())
    automation::Raise(380, Name(), QStringLiteral("Invalid property value"));
  Tabs(Widget())->setCurrentIndex(index);
}

void TabStrip::OnBarChanged(int index) {
  // Skips the signal from its own revert, a repeat of the current choice, and -1 when the bar has
  // no tab.
  if (reverting_ || index == selected_ || index < 0) return;
  bool cancel = false;
  std::weak_ptr<int> life = Life();
  if (!Fire(BeforeClick, cancel)) return;
  // A cancelled change sets the bar back to selected_; reverting_ makes the nested currentChanged
  // return at once, so BeforeClick does not run twice.
  if (cancel) {
    reverting_ = true;
    Tabs(Widget())->setCurrentIndex(selected_);
    reverting_ = false;
    return;
  }
  selected_ = index;
  Fire(Click);
}

bool TabStrip::OnAccessKey() {
  // Qt's tab bar then chooses the tab of the key; a strip gone with the
  // focus move takes nothing more.
  return !TakeFocusForPress(Qt::ShortcutFocusReason);
}

void TabStrip::DetachWidget() {
  // The bar is a control widget of its own, so it is detached before the strip.
  if (auto* strip = dynamic_cast<Strip*>(Widget())) detail::DetachWidget(strip->Tabs());
  Control::DetachWidget();
}

}  // namespace corvimo::forms
