#include "operator/atspi_windows.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace corvimo::scripted {

namespace {

using atspi::Node;
using atspi::Window;

// X keysyms of the keys the operator presses.
constexpr unsigned kXkTab = 0xff09;
constexpr unsigned kXkReturn = 0xff0d;
constexpr unsigned kXkEscape = 0xff1b;
constexpr unsigned kXkSpace = 0x20;
constexpr unsigned kXkBackSpace = 0xff08;
constexpr unsigned kXkHome = 0xff50;
constexpr unsigned kXkEnd = 0xff57;

// The wizard's pages by what they hold: the pages of a bolt circle and of a
// rectangular pattern never show in one job, so a parameter page is page 2
// or 5 as the script says, and a tolerance page 4 or 7.
enum class PageKind { Unknown, Mode, Plane, Parameters, Nominals, Tolerances, Order };

PageKind KindOfPage(int page) {
  switch (page) {
    case 0:
      return PageKind::Mode;
    case 1:
      return PageKind::Plane;
    case 2:
    case 5:
      return PageKind::Parameters;
    case 3:
      return PageKind::Nominals;
    case 4:
    case 7:
      return PageKind::Tolerances;
    case 6:
      return PageKind::Order;
    default:
      return PageKind::Unknown;
  }
}

// A control of an array as the script names it.
struct Named {
  const char* name;
  int index;
};

// Where the script's controls are on each page: per role, the controls in
// the reading order of the page (top to bottom, then left to right). The
// places are the wizard's design, the same in every language; a box that is
// hidden (the altitude, in automatic mode) comes last on its page.
struct PagePlaces {
  int page;
  unsigned role;
  std::vector<Named> controls;
};

const std::vector<PagePlaces>& WizardPlaces() {
  static const std::vector<PagePlaces> places = {
      {0, atspi::kRadioButton, {{"optMode", 0}, {"optMode", 1}, {"optType", 0}, {"optType", 1}}},
      // The planes sit on their picture: ZX at the top, XY at the bottom.
      {1, atspi::kRadioButton, {{"optPlane", 2}, {"optPlane", 1}, {"optPlane", 0}}},
      {2,
       atspi::kText,
       {{"txtParam", 0}, {"txtParam", 1}, {"txtParam", 2}, {"txtParam", 3}, {"txtParam", 9}}},
      {2, atspi::kRadioButton, {{"optClearDir", 0}, {"optClearDir", 1}}},
      {3, atspi::kText, {{"txtData", 0}, {"txtData", 1}, {"txtData", 2}, {"txtData", 3}}},
      {4, atspi::kCheckBox, {{"chkIncludeValues", 0}}},
      {4, atspi::kComboBox, {{"cboCharClass", 1}}},
      {5,
       atspi::kText,
       {{"txtParam", 4},
        {"txtParam", 5},
        {"txtParam", 6},
        {"txtParam", 7},
        {"txtParam", 8},
        {"txtParam", 10}}},
      {5, atspi::kRadioButton, {{"optClearDir", 2}, {"optClearDir", 3}}},
      {6, atspi::kRadioButton, {{"optOrder", 0}, {"optOrder", 1}, {"optOrder", 2}, {"optOrder", 3}}},
      {7, atspi::kCheckBox, {{"chkIncludeValues", 1}}},
      {7, atspi::kComboBox, {{"cboCharClass", 0}}},
  };
  return places;
}

// The tolerance grids' boxes read row by row, their indices one after the
// other: 4 to 16 on the bolt circle's page, 17 to 30 on the rectangle's.
int FirstGridBox(int page) { return page == 4 ? 4 : page == 7 ? 17 : -1; }

// The buttons along a window's bottom edge, left to right.
const QStringList kWizardButtons = {QStringLiteral("cmdBack"), QStringLiteral("cmdNext"),
                                    QStringLiteral("cmdCancel"), QStringLiteral("cmdHelp")};
const QStringList kReportButtons = {QStringLiteral("cmdRepeat"), QStringLiteral("cmdRemeasure"),
                                    QStringLiteral("cmdOK"), QStringLiteral("cmdCancel"),
                                    QStringLiteral("cmdHelp")};
// The report window's check boxes in reading order (its Format tab).
const QStringList kReportChecks = {QStringLiteral("chkFeatureName"), QStringLiteral("chkSeqNum"),
                                   QStringLiteral("chkFeatureType"), QStringLiteral("chkCharClass"),
                                   QStringLiteral("chkIDData"),      QStringLiteral("chkShowValues"),
                                   QStringLiteral("chkColHead"),     QStringLiteral("chkShowGraph")};

// Top to bottom; on one line (tops a few pixels apart) left to right.
void SortReadingOrder(std::vector<const Node*>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const Node* a, const Node* b) { return a->extents.top() < b->extents.top(); });
  constexpr int kSameLine = 4;
  std::size_t begin = 0;
  while (begin < nodes.size()) {
    std::size_t end = begin + 1;
    while (end < nodes.size() && nodes[end]->extents.top() - nodes[begin]->extents.top() <= kSameLine) ++end;
    std::stable_sort(nodes.begin() + static_cast<std::ptrdiff_t>(begin),
                     nodes.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Node* a, const Node* b) { return a->extents.left() < b->extents.left(); });
    begin = end;
  }
}

std::vector<const Node*> InReadingOrder(const Window& window, unsigned role, int from = 0) {
  std::vector<const Node*> found = window.Find(role, from);
  SortReadingOrder(found);
  return found;
}

// The push buttons that are the window's own children (not a page's), left
// to right.
std::vector<const Node*> BottomButtons(const Window& window) {
  std::vector<const Node*> buttons;
  for (const int child : window.Top().children) {
    const Node& node = window.nodes[static_cast<std::size_t>(child)];
    if (node.role == atspi::kPushButton) buttons.push_back(&node);
  }
  std::stable_sort(buttons.begin(), buttons.end(),
                   [](const Node* a, const Node* b) { return a->extents.left() < b->extents.left(); });
  return buttons;
}

// The page panel the wizard shows: its own child that is a panel.
int PagePanel(const Window& wizard) {
  for (const int child : wizard.Top().children) {
    if (wizard.nodes[static_cast<std::size_t>(child)].role == atspi::kPanel) return child;
  }
  return -1;
}

PageKind KindShown(const Window& wizard) {
  const int page = PagePanel(wizard);
  if (page < 0) return PageKind::Unknown;
  const auto radios = wizard.Find(atspi::kRadioButton, page);
  const auto texts = wizard.Find(atspi::kText, page);
  const bool grid = !wizard.Find(atspi::kFiller, page).empty();
  if (!texts.empty() && grid) return PageKind::Tolerances;
  if (!texts.empty() && !radios.empty()) return PageKind::Parameters;
  if (!texts.empty()) return PageKind::Nominals;
  if (radios.size() == 3) return PageKind::Plane;
  if (radios.size() == 4) {
    // The mode page groups its options in two frames; the order page has
    // its four options side by side on the page.
    const bool grouped =
        std::any_of(radios.begin(), radios.end(), [&](const Node* radio) { return radio->parent != page; });
    return grouped ? PageKind::Mode : PageKind::Order;
  }
  return PageKind::Unknown;
}

bool Usable(const Node* node) {
  return node != nullptr && node->Has(atspi::kShowing) && node->Has(atspi::kEnabled) &&
         node->Has(atspi::kSensitive);
}

bool IsDigitKey(const Node& node) { return node.name.size() == 1 && node.name.at(0).isDigit(); }

// A key of the touch keyboard by what it shows: a letter, two characters
// (the shifted one on top, read first: "! 1"), or a word (Shift, Space, ...).
bool IsCharacterKey(const Node& node) {
  return node.name.size() == 1 ||
         (node.name.size() == 3 && node.name.at(1) == QLatin1Char(' ') && !node.name.at(0).isSpace());
}

// Which form a window is, by its role and what it holds.
QString FormOf(const Window& window) {
  if (window.Top().role == atspi::kAlert) return kMessageBoxForm;
  const auto buttons = window.Find(atspi::kPushButton);
  const auto digits =
      std::count_if(buttons.begin(), buttons.end(), [](const Node* b) { return IsDigitKey(*b); });
  const auto letters = std::count_if(buttons.begin(), buttons.end(), [](const Node* b) {
    return b->name.size() == 1 && b->name.at(0).isLetter();
  });
  if (letters >= 20) return kKeyboardForm;
  if (digits == 10) return kKeypadForm;
  if (!window.Find(atspi::kPageTabList).empty()) return kReportForm;
  if (PagePanel(window) >= 0) return kWizardForm;
  return {};
}

// How strongly a window is in front when none is active (a window that
// closes need not give the activation back without a window manager): the
// windows that wait for an answer come before those that opened them.
int FrontRank(const QString& form) {
  if (form == kMessageBoxForm) return 4;
  if (form == kKeypadForm || form == kKeyboardForm) return 3;
  if (form == kReportForm) return 2;
  return 1;
}

}  // namespace

struct AtspiWindows::Seen {
  struct Open {
    QString form;
    Window window;
  };
  std::vector<Open> windows;
  int front = -1;
};

AtspiWindows::AtspiWindows(QString program, qint64 pid)
    : program_(std::move(program)), pid_(pid), seen_(std::make_unique<Seen>()) {}

AtspiWindows::~AtspiWindows() = default;

void AtspiWindows::Refresh() {
  seen_ = std::make_unique<Seen>();
  if (!bus_.Connected()) {
    if (!bus_.Connect(&problem_)) return;
    problem_.clear();
  }
  if (!bus_.FindProgram(program_, pid_)) return;
  int best = -1;
  for (const Node& top : bus_.TopWindows()) {
    if (!top.Has(atspi::kShowing)) continue;
    Seen::Open open{{}, bus_.Read(top)};
    open.form = FormOf(open.window);
    seen_->windows.push_back(std::move(open));
    const int index = static_cast<int>(seen_->windows.size()) - 1;
    const Seen::Open& candidate = seen_->windows.back();
    if (candidate.window.Top().Has(atspi::kActive)) {
      best = index;
      break;
    }
    if (best < 0 ||
        FrontRank(candidate.form) > FrontRank(seen_->windows[static_cast<std::size_t>(best)].form))
      best = index;
  }
  // An active window is in front whatever else shows.
  for (std::size_t i = 0; i < seen_->windows.size(); ++i) {
    if (seen_->windows[i].window.Top().Has(atspi::kActive)) best = static_cast<int>(i);
  }
  seen_->front = best;
}

const Window* AtspiWindows::Active() const {
  if (seen_->front < 0) return nullptr;
  return &seen_->windows[static_cast<std::size_t>(seen_->front)].window;
}

const Window* AtspiWindows::Open(const QString& formName) const {
  for (const Seen::Open& open : seen_->windows) {
    if (open.form == formName) return &open.window;
  }
  return nullptr;
}

int AtspiWindows::PageShown(const Window& wizard) const {
  const PageKind kind = KindShown(wizard);
  if (kind == PageKind::Unknown) return -1;
  if (KindOfPage(page_) == kind) return page_;
  for (int page = 0; page < 8; ++page) {
    if (KindOfPage(page) == kind) return page;
  }
  return -1;
}

bool AtspiWindows::PageReady(int page) {
  const Window* front = Active();
  if (front == nullptr || front != Open(kWizardForm) || seen_->windows.size() != 1) return false;
  if (KindShown(*front) != KindOfPage(page)) return false;
  const std::vector<const Node*> buttons = BottomButtons(*front);
  if (buttons.size() < 3 || !Usable(buttons[2])) return false;  // Cancel
  page_ = page;
  selected_ = kWizardForm;
  return true;
}

bool AtspiWindows::WindowActive(const QString& formName, bool select) {
  const Window* front = Active();
  if (front == nullptr || front != Open(formName)) return false;
  if (select) selected_ = formName;
  return true;
}

QString AtspiWindows::SelectedWindow() { return Open(selected_) != nullptr ? selected_ : QString(); }

QString AtspiWindows::DescribeActiveWindow() {
  if (!problem_.isEmpty()) return QStringLiteral("none: ") + problem_;
  const Window* front = Active();
  if (front == nullptr) return QStringLiteral("none");
  const QString form = seen_->windows[static_cast<std::size_t>(seen_->front)].form;
  QString text = form.isEmpty() ? QStringLiteral("\"%1\"").arg(front->Top().name) : form;
  if (form == kWizardForm) text += QStringLiteral(", page %1").arg(PageShown(*front));
  return text;
}

std::optional<MessageBoxSeen> AtspiWindows::ActiveMessageBox() {
  const Window* box = Active();
  if (box == nullptr || box != Open(kMessageBoxForm)) return std::nullopt;
  // A box is read once its buttons show: before, it is still being laid
  // out, or already closing.
  const std::vector<const Node*> buttons = BottomButtons(*box);
  if (buttons.empty()) return std::nullopt;
  // Read as an operator reads it: the title, the text on one line, the
  // buttons left to right.
  QStringList lines;
  for (const Node* label : InReadingOrder(*box, atspi::kLabel)) {
    for (const QString& line : label->name.split(QLatin1Char('\n'))) {
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
  }
  QString text = box->Top().name.isEmpty() ? QString() : QStringLiteral("\"%1\": ").arg(box->Top().name);
  text += lines.join(QLatin1Char(' '));
  for (const Node* button : buttons) text += QStringLiteral(" [%1]").arg(button->name);
  return MessageBoxSeen{box->Top().path, text};
}

const Node* AtspiWindows::Find(const Window& window, const ControlRef& control) const {
  const QString form = [&] {
    for (const Seen::Open& open : seen_->windows) {
      if (&open.window == &window) return open.form;
    }
    return QString();
  }();
  const auto at = [](const std::vector<const Node*>& nodes, qsizetype i) -> const Node* {
    return i >= 0 && i < static_cast<qsizetype>(nodes.size()) ? nodes[static_cast<std::size_t>(i)] : nullptr;
  };
  if (form == kWizardForm) {
    if (const qsizetype i = kWizardButtons.indexOf(control.name); i >= 0) return at(BottomButtons(window), i);
    const int panel = PagePanel(window);
    if (panel < 0) return nullptr;
    if (control.name == QLatin1String("txtData") && FirstGridBox(page_) >= 0)
      return at(InReadingOrder(window, atspi::kText, panel), control.index - FirstGridBox(page_));
    for (const PagePlaces& places : WizardPlaces()) {
      if (places.page != page_) continue;
      for (std::size_t i = 0; i < places.controls.size(); ++i) {
        const Named& named = places.controls[i];
        if (control.name == QLatin1String(named.name) && control.index == named.index)
          return at(InReadingOrder(window, places.role, panel), static_cast<qsizetype>(i));
      }
    }
    return nullptr;
  }
  if (form == kReportForm) {
    if (const qsizetype i = kReportButtons.indexOf(control.name); i >= 0) return at(BottomButtons(window), i);
    if (control.name == QLatin1String("txtFeatureName")) return at(InReadingOrder(window, atspi::kText), 0);
    if (const qsizetype i = kReportChecks.indexOf(control.name); i >= 0)
      return at(InReadingOrder(window, atspi::kCheckBox), i);
    return nullptr;
  }
  if (form == kMessageBoxForm && control.name == QLatin1String("cmdButton"))
    return at(BottomButtons(window), control.index - 1);
  return nullptr;
}

bool AtspiWindows::ClickNode(const Node& node) {
  const QPoint middle = node.extents.center();
  Later([this, middle] { return bus_.ClickAt(middle); });
  return true;
}

bool AtspiWindows::SendInput() {
  std::vector<std::function<bool()>> input;
  input.swap(input_);
  for (const auto& send : input) {
    if (!send()) return false;
  }
  return true;
}

// The window a step's click or text goes to, once it is the one in front.
// The agent handles our input in its own time: a click sent just after the
// Enter of a keypad (or the button of a box) can reach the window below
// while the agent still holds it blocked behind the closing one, and the
// agent drops it. The step waits until the agent shows that window in front.
const Window* AtspiWindows::TargetInFront(const QString& formName) const {
  const Window* window =
      formName.isEmpty() ? (Open(selected_) != nullptr ? Open(selected_) : Active()) : Open(formName);
  return window != nullptr && window == Active() ? window : nullptr;
}

bool AtspiWindows::Click(const ControlRef& control, const QString& formName) {
  const Window* window = TargetInFront(formName);
  if (window == nullptr) return false;
  const Node* node = Find(*window, control);
  return Usable(node) && ClickNode(*node);
}

bool AtspiWindows::Fill(FillKind kind, const ControlRef& control, const QString& text) {
  const Window* window = TargetInFront({});
  if (window == nullptr) return false;
  const Node* node = Find(*window, control);
  if (!Usable(node) || !ClickNode(*node)) return false;
  // The click put the cursor where it landed; the keys go on from there as
  // an operator's would.
  Later([this, kind, text] {
    switch (kind) {
      case FillKind::Enter:
        return bus_.PressKeySym(kXkHome) && bus_.PressKeySym(kXkEnd, true) && bus_.TypeText(text) &&
               bus_.PressKeySym(kXkTab);
      case FillKind::Replace:
        if (!bus_.PressKeySym(kXkEnd)) return false;
        for (int i = 0; i < 24; ++i) {
          if (!bus_.PressKeySym(kXkBackSpace)) return false;
        }
        return bus_.TypeText(text);
      case FillKind::Type:
        return bus_.PressKeySym(kXkEnd) && bus_.TypeText(text);
    }
    return false;
  });
  return true;
}

bool AtspiWindows::PressKey(OperatorKey key) {
  unsigned keysym = kXkTab;
  switch (key) {
    case OperatorKey::Tab:
      keysym = kXkTab;
      break;
    case OperatorKey::Return:
      keysym = kXkReturn;
      break;
    case OperatorKey::Escape:
      keysym = kXkEscape;
      break;
    case OperatorKey::Space:
      keysym = kXkSpace;
      break;
    case OperatorKey::Backspace:
      keysym = kXkBackSpace;
      break;
  }
  Later([this, keysym] { return bus_.PressKeySym(keysym); });
  return true;
}

bool AtspiWindows::ClickKeypadKey(const QString& name) {
  const Window* keypad = Open(kKeypadForm);
  if (keypad == nullptr) return false;
  const auto buttons = keypad->Find(atspi::kPushButton);
  const auto digit = [&](char d) -> const Node* {
    for (const Node* b : buttons) {
      if (b->name == QString(QLatin1Char(d))) return b;
    }
    return nullptr;
  };
  static const char* const kDigits[10] = {"cmdZero", "cmdOne", "cmdTwo",   "cmdThree", "cmdFour",
                                          "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};
  for (int d = 0; d < 10; ++d) {
    if (name == QLatin1String(kDigits[d]))
      return Usable(digit(static_cast<char>('0' + d))) && ClickNode(*digit(static_cast<char>('0' + d)));
  }
  // The other keys by their places beside the digits: the point and the
  // sign beside 0, below 2 and 3; clear, delete and Enter in the column
  // right of 3, on the lines of 7, 4 and 1.
  const Node* zero = digit('0');
  const Node* one = digit('1');
  const Node* two = digit('2');
  const Node* three = digit('3');
  const Node* four = digit('4');
  const Node* seven = digit('7');
  if (zero == nullptr || one == nullptr || two == nullptr || three == nullptr || four == nullptr ||
      seven == nullptr)
    return false;
  const auto at = [&](auto&& where) -> const Node* {
    for (const Node* b : buttons) {
      if (!IsDigitKey(*b) && where(*b)) return b;
    }
    return nullptr;
  };
  const auto rightOfDigits = [&](const Node& b) { return b.extents.left() > three->extents.right(); };
  const Node* key = nullptr;
  if (name == QLatin1String("cmdPeriod")) {
    key = at([&](const Node& b) {
      return b.extents.top() == zero->extents.top() && b.extents.left() == two->extents.left();
    });
  } else if (name == QLatin1String("cmdSign")) {
    key = at([&](const Node& b) {
      return b.extents.top() == zero->extents.top() && b.extents.left() == three->extents.left();
    });
  } else if (name == QLatin1String("cmdClear")) {
    key = at([&](const Node& b) { return rightOfDigits(b) && b.extents.top() == seven->extents.top(); });
  } else if (name == QLatin1String("cmdDelete")) {
    key = at([&](const Node& b) { return rightOfDigits(b) && b.extents.top() == four->extents.top(); });
  } else if (name == QLatin1String("cmdEnter")) {
    key = at([&](const Node& b) { return rightOfDigits(b) && b.extents.top() == one->extents.top(); });
  }
  return Usable(key) && ClickNode(*key);
}

namespace {

// The touch keyboard's keys by their tags: a character key's tag is its
// plain character then its shifted one ("1!"); the word keys by their
// places: Cancel, the space bar (the widest) and Delete on the bottom line,
// the Shift keys on the line above it, Enter above them.
std::vector<std::pair<QString, const Node*>> KeyboardKeys(const Window& keyboard) {
  std::vector<std::pair<QString, const Node*>> keys;
  std::vector<const Node*> words;
  for (const Node* key : keyboard.Find(atspi::kPushButton)) {
    if (!Usable(key)) continue;
    if (!IsCharacterKey(*key)) {
      words.push_back(key);
    } else if (key->name.size() == 1) {
      keys.emplace_back(key->name, key);
    } else {
      keys.emplace_back(QString(key->name.at(2)) + key->name.at(0), key);
    }
  }
  if (words.empty()) return keys;
  const int bottom = (*std::max_element(words.begin(), words.end(), [](const Node* a, const Node* b) {
                       return a->extents.top() < b->extents.top();
                     }))->extents.top();
  std::vector<const Node*> bottomLine;
  std::vector<const Node*> above;
  for (const Node* key : words) (key->extents.top() == bottom ? bottomLine : above).push_back(key);
  if (!bottomLine.empty()) {
    const Node* space = *std::max_element(
        bottomLine.begin(), bottomLine.end(),
        [](const Node* a, const Node* b) { return a->extents.width() < b->extents.width(); });
    keys.emplace_back(QStringLiteral("SPACE"), space);
    for (const Node* key : bottomLine) {
      if (key == space) continue;
      keys.emplace_back(
          key->extents.left() < space->extents.left() ? QStringLiteral("CANCEL") : QStringLiteral("DELETE"),
          key);
    }
  }
  if (!above.empty()) {
    const int shiftLine = (*std::max_element(above.begin(), above.end(), [](const Node* a, const Node* b) {
                            return a->extents.top() < b->extents.top();
                          }))->extents.top();
    for (const Node* key : above)
      keys.emplace_back(key->extents.top() == shiftLine ? QStringLiteral("SHIFT") : QStringLiteral("ENTER"),
                        key);
  }
  return keys;
}

}  // namespace

QStringList AtspiWindows::KeyboardTags() {
  QStringList tags;
  if (const Window* keyboard = Open(kKeyboardForm)) {
    for (const auto& [tag, key] : KeyboardKeys(*keyboard)) tags << tag;
  }
  return tags;
}

bool AtspiWindows::ClickKeyboardKey(const QString& tag) {
  const Window* keyboard = Open(kKeyboardForm);
  if (keyboard == nullptr) return false;
  for (const auto& [keyTag, key] : KeyboardKeys(*keyboard)) {
    if (keyTag == tag) return ClickNode(*key);
  }
  return false;
}

int AtspiWindows::KeyboardTextLength() {
  const Window* keyboard = Open(kKeyboardForm);
  if (keyboard == nullptr) return 0;
  const auto boxes = InReadingOrder(*keyboard, atspi::kText);
  return boxes.empty() ? 0 : static_cast<int>(bus_.Text(*boxes.front()).size());
}

}  // namespace corvimo::scripted
