// The design of the wizard window: the window, its bottom row and the
// controls of its eight pages, at their places and sizes in twips (relative to
// the page panel, or to the frame or grid panel that holds them), with their
// design captions (which only say what the localized strings that replace
// them at run time mean) and the Tags that name the agent member each entry
// box stores into.
#include "wizard/form_bolt_hole.h"

#include "touch/screen_res.h"
#include "wizard/wizard_pictures.h"

namespace corvimo::wizard {
namespace {

// Every page panel, as designed and as placed at load.
constexpr int kPageLeft = 1890;
constexpr int kPageTop = 120;
// The page panels span 7035 by 4950 twips; the headings and the mode page's frames take that full
// width.
constexpr int kPageWidth = 7035;
constexpr int kPageHeight = 4950;

// The three columns of the tolerance grids, inside the grid panel.
constexpr int kNominalColumn = -15;
// Columns step 1185 twips while boxes are 1200 wide, so neighbouring boxes overlap by 15. The
// minus column ends at 2355 + 1200 = 3555, inside the grid panel's 3615 width.
constexpr int kPlusColumn = 1170;
constexpr int kMinusColumn = 2355;
constexpr int kGridBoxWidth = 1200;
constexpr int kGridBoxHeight = 420;
// Row labels of the grids stand left of the panel.
constexpr int kGridRowLabelLeft = 1470;
constexpr int kGridRowLabelWidth = 390;
constexpr int kGridRowLabelHeight = 300;

// Captions pass through here as UTF-8. Row captions and Tags, all ASCII in the tables below, are
// read with fromLatin1 instead.
QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// BuildWindow comes first because it creates the eight page panels that every page builder looks
// up in picAgent. The pages then follow in index order 0 to 7. The loops below need every page's
// boxes and labels to exist, and WireEvents runs only after all controls are in place. The
// whitened boxes are those of every nominal column: 0–3 on the pattern page, 4 on the circle grid,
// and 17, 20, 23 and 26 on the rectangle grid.
FormBoltHole::FormBoltHole() : Form(QStringLiteral("FormBoltHole")) {
  BuildWindow();
  BuildModePage();
  BuildPlanePage();
  BuildCircleParameterPage();
  BuildPatternNominalPage();
  BuildCircleTolerancePage();
  BuildRectangleParameterPage();
  BuildOrderPage();
  BuildRectangleTolerancePage();
  // The nominal boxes are white at design; EnableControl gives them the
  // scheme's colours from their first enabling on.
  for (int i : {0, 1, 2, 3, 4, 17, 20, 23, 26}) txtData[i]->SetBackColor(forms::kColorWhite);
  // A page reads as its heading, so the focus coming onto a page announces
  // what the operator is asked there; each mode and feature type is
  // explained by the text beside it.
  for (int page = 0; page < 8; ++page) picAgent[page]->SetLabels({lblHeading[page]});
  optMode[0]->SetDescriptionLabel(Label2[0]);
  optMode[1]->SetDescriptionLabel(Label2[1]);
  // The feature-type texts are paired by the indices BuildModePage gave them, not by option order:
  // Internal takes Label2[3] and External takes Label2[2].
  optType[0]->SetDescriptionLabel(Label2[3]);
  optType[1]->SetDescriptionLabel(Label2[2]);
  WireEvents();
}

// Lays out a 9060 by 6015 twip window. The picture strip is on the left (90 to 1740), the eight
// page panels sit at one shared place to its right, and a separator at 5175 runs above the button
// row at 5310.
void FormBoltHole::BuildWindow() {
  SetBorderStyle(forms::FormBorder::FixedDialog);
  SetControlBox(false);
  SetCaption(QStringLiteral("[Measure Bolt Pattern Wizard]"));
  SetIcon(WizardIcon());
  Move(0, 0, 9060, 6015);

  // The strip runs 4935 down from 120 and ends at 5055, just above the separator. PaintPictures
  // sizes its picture from these twips.
  picType = Add<forms::PictureBox>(QStringLiteral("picType"), {90, 120, 1650, 4935});
  picType->SetBorderStyle(forms::Border::None);
  picType->SetTabStop(false);

  // All eight panels share one rectangle and overlap completely; none is hidden here.
  for (int i = 0; i < 8; ++i) {
    forms::PictureBox* page = Add(picAgent, i, {kPageLeft, kPageTop, kPageWidth, kPageHeight});
    page->SetBorderStyle(forms::Border::None);
    page->SetTabStop(false);
  }

  // An etched separator above the buttons: a shadow line over a highlight.
  forms::Line* shadow = Add(Line1, 0);
  shadow->SetEnds(90, 5175, 8940, 5175);
  shadow->SetBorderColor(forms::kSysColorButtonShadow);
  forms::Line* highlight = Add(Line1, 1);
  highlight->SetEnds(90, 5190, 8940, 5190);
  highlight->SetBorderColor(forms::kSysColorButtonHighlight);

  // Each button is 1140 wide. Back and Next sit 60 apart as a pair, with wider gaps of 180 before
  // Cancel and 210 before Help. Back starts disabled.
  cmdBack = Add<forms::CommandButton>(QStringLiteral("cmdBack"), {3930, 5310, 1140, 350});
  cmdBack->SetCaption(QStringLiteral("< [&Back]"));
  cmdBack->SetEnabled(false);
  cmdNext = Add<forms::CommandButton>(QStringLiteral("cmdNext"), {5130, 5310, 1140, 350});
  cmdNext->SetCaption(QStringLiteral("[Next] >"));
  cmdNext->SetDefault(true);
  cmdCancel = Add<forms::CommandButton>(QStringLiteral("cmdCancel"), {6450, 5310, 1140, 350});
  cmdCancel->SetCaption(QStringLiteral("[Cancel]"));
  cmdCancel->SetCancel(true);
  cmdHelp = Add<forms::CommandButton>(QStringLiteral("cmdHelp"), {7800, 5310, 1140, 350});
  cmdHelp->SetCaption(QStringLiteral("[&Help]"));

  Timer1 = Add<forms::Timer>(QStringLiteral("Timer1"));
  Timer1->SetInterval(1);
  Timer1->SetEnabled(false);
}

// Two frames, Mode at 810 and Feature Type at 2940, each 1995 high, stand below a 675-high
// heading. In each frame an option button on the left is paired with a word-wrapped Label2 text
// starting at 2940.
void FormBoltHole::BuildModePage() {
  forms::PictureBox* page = picAgent[0];
  forms::Label* heading = Add(lblHeading, 0, {0, 0, 5925, 675}, page);
  heading->SetCaption(Text("[Select the program settings appropriate for measuring this feature.]"));
  heading->SetWordWrap(true);

  forms::Frame* mode = Add(fraMode, 0, {0, 810, 7035, 1995}, page);
  mode->SetCaption(Text("[Mode]"));
  Add(optMode, 0, {180, 330, 2655, 525}, mode)->SetCaption(Text("[&Manual Mode]"));
  Add(optMode, 1, {180, 1110, 2655, 525}, mode)->SetCaption(Text("[&Automatic Mode]"));
  forms::Label* manual = Add(Label2, 0, {2940, 330, 3945, 585}, mode);
  manual->SetCaption(Text("[The user must measure this feature manually.]"));
  manual->SetWordWrap(true);
  forms::Label* automatic = Add(Label2, 1, {2940, 1200, 3915, 645}, mode);
  automatic->SetCaption(Text("[The machine will measure this feature without user intervention.]"));
  automatic->SetWordWrap(true);

  forms::Frame* type = Add(fraMode, 1, {0, 2940, 7035, 1995}, page);
  type->SetCaption(Text("[Feature Type]"));
  Add(optType, 0, {180, 390, 2655, 525}, type)->SetCaption(Text("[Internal]"));
  Add(optType, 1, {180, 1170, 2655, 525}, type)->SetCaption(Text("[External]"));
  // Label2[3] holds the internal text and Label2[2] the external one, the reverse of the option
  // order. The constructor's pairing follows these indices.
  forms::Label* internal = Add(Label2, 3, {2940, 510, 3915, 645}, type);
  internal->SetCaption(Text("[The feature extends into the part.]"));
  internal->SetWordWrap(true);
  forms::Label* external = Add(Label2, 2, {2940, 1290, 3915, 645}, type);
  external->SetCaption(Text("[The feature extends outward from the part.]"));
  external->SetWordWrap(true);
}

// The three plane options are placed over the faces PaintPlanes draws: XY at the lower right over
// the floor, YZ on the left wall, and ZX on the back wall at the upper right.
void FormBoltHole::BuildPlanePage() {
  forms::PictureBox* page = picAgent[1];
  forms::Label* heading = Add(lblHeading, 1, {0, 0, 7035, 825}, page);
  heading->SetCaption(Text("[Select a working plane for this feature.]"));
  heading->SetWordWrap(true);

  // The picture first, so the option buttons lie over it.
  forms::PictureBox* planes = Add(Image1, 1, {1590, 1260, 3615, 2385}, page);
  planes->SetBorderStyle(forms::Border::None);
  planes->SetTabStop(false);
  Add(optPlane, 0, {4200, 3210, 1305, 705}, page)->SetCaption(QStringLiteral("&XY"));
  Add(optPlane, 1, {2010, 1710, 825, 765}, page)->SetCaption(QStringLiteral("&YZ"));
  Add(optPlane, 2, {4380, 1140, 1155, 645}, page)->SetCaption(QStringLiteral("&ZX"));
}

// Adds a right-aligned label and a 1800 by 285 entry box at the same top, both under the same
// index. The box is tagged with its agent member and given the label as its own. Calls that omit
// labelHeight use its declared default; a larger value lets a long caption take several lines.
void FormBoltHole::AddParameterRow(forms::PictureBox* page, int index, int labelLeft, int labelWidth,
                                   int boxLeft, int top, const char* caption, const char* tag,
                                   int labelHeight) {
  forms::Label* label = Add(lblParam, index, {labelLeft, top, labelWidth, labelHeight}, page);
  label->SetCaption(Text(caption));
  label->SetAlignment(forms::TextAlign::Right);
  forms::TextBox* box = Add(txtParam, index, {boxLeft, top, 1800, 285}, page);
  box->SetTag(QString::fromLatin1(tag));
  box->SetLabels({label});
}

// Rows start at 1035 and sit 525 to 555 twips apart. The fourth label is 1035 high and wraps, so
// its long caption fits between 2655 and the altitude row: 2655 + 1035 = 3690, below 3720.
// Altitude is built but hidden, which keeps index 9 and its Tag in lblParam and txtParam.
void FormBoltHole::BuildCircleParameterPage() {
  forms::PictureBox* page = picAgent[2];
  forms::Label* heading = Add(lblHeading, 2, {0, 0, 7035, 765}, page);
  heading->SetCaption(Text("[Enter the required parameters for measuring the bolt pattern.]"));
  heading->SetWordWrap(true);

  AddParameterRow(page, 0, 600, 3600, 4290, 1035, "[# of points per circle]", "PointsNeeded");
  AddParameterRow(page, 1, 600, 3600, 4290, 1560, "[# of circles in pattern]", "BCCircleCount");
  AddParameterRow(page, 2, 600, 3600, 4290, 2115, "[Polar Angle of first circle]", "Offset");
  AddParameterRow(page, 3, 600, 3600, 4305, 2655,
                  "[Angle between circles (0 indicates regular spacing through 360 degrees)]", "Offset2",
                  1035);
  lblParam[3]->SetWordWrap(true);
  AddParameterRow(page, 9, 600, 3600, 4290, 3720, "[Altitude]", "Altitude");
  lblParam[9]->SetVisible(false);
  txtParam[9]->SetVisible(false);

  // The two clear-direction options get no caption, only the ClearDir Tag. Both take this label as
  // their description.
  forms::Label* clear = Add(lblClearDir, 0, {600, 4365, 3600, 285}, page);
  clear->SetCaption(Text("[Clear Direction]"));
  clear->SetAlignment(forms::TextAlign::Right);
  Add(optClearDir, 0, {4425, 4260, 765, 480}, page)->SetTag(QStringLiteral("ClearDir"));
  Add(optClearDir, 1, {5385, 4260, 765, 480}, page)->SetTag(QStringLiteral("ClearDir"));
  for (int i : {0, 1}) optClearDir[i]->SetDescriptionLabel(clear);
}

// Every data box starts as 0.0000. Coordinates are relative to the container: the page for the
// pattern nominal boxes, the grid panel for the tolerance boxes.
void FormBoltHole::AddDataBox(forms::Control* container, int index, int left, int top, int width, int height,
                              const char* tag) {
  forms::TextBox* box = Add(txtData, index, {left, top, width, height}, container);
  box->SetText(QStringLiteral("0.0000"));
  box->SetTag(QString::fromLatin1(tag));
}

// Builds one nominal column of four rows. Each box is read as its row label and the Nominal title,
// and DI stores into Diameter2. Rows step 480 apart, except Z, which is 510 below Y.
void FormBoltHole::BuildPatternNominalPage() {
  forms::PictureBox* page = picAgent[3];
  forms::Label* heading = Add(lblHeading, 3, {0, 0, 7035, 660}, page);
  heading->SetCaption(Text("[Enter Nominal information for the entire bolt pattern.]"));
  heading->SetWordWrap(true);
  forms::Label* nominal = Add(lblCol, 0, {3090, 1380, 1200, 300}, page);
  nominal->SetCaption(Text("[Nominal]"));
  nominal->SetAlignment(forms::TextAlign::Center);

  struct Row {
    const char* caption;
    const char* tag;
    int top;
  };
  const Row rows[] = {{"DI", "Diameter2", 1755}, {"X", "X", 2235}, {"Y", "Y", 2715}, {"Z", "Z", 3225}};
  for (int i = 0; i < 4; ++i) {
    forms::Label* label = Add(lblRow, i, {2430, rows[i].top, 540, 285}, page);
    label->SetCaption(QString::fromLatin1(rows[i].caption));
    label->SetAlignment(forms::TextAlign::Center);
    AddDataBox(page, i, 3075, rows[i].top, 1200, 285, rows[i].tag);
    txtData[i]->SetLabels({label, nominal});
  }
}

// The label stands on the page, not in the grid panel, so its top adds the panel's top to the
// row's. For the circle grid's first row: 840 + (-15) + (420 - 300) / 2 = 885.
void FormBoltHole::AddGridRowLabel(forms::PictureBox* page, int index, const char* caption, int gridTop,
                                   int rowTop) {
  // Centred on the row's boxes, left of the grid panel.
  const int top = gridTop + rowTop + (kGridBoxHeight - kGridRowLabelHeight) / 2;
  forms::Label* label =
      Add(lblRow, index, {kGridRowLabelLeft, top, kGridRowLabelWidth, kGridRowLabelHeight}, page);
  label->SetCaption(QString::fromLatin1(caption));
  label->SetAlignment(forms::TextAlign::Center);
}

// The label takes the same index as its list in cboCharClass, and BuildToleranceGrid names it as
// that list's label.
void FormBoltHole::AddCharClassLabel(forms::PictureBox* page, int index, int top) {
  // Up to the list beside it, and two lines high above the check box below,
  // so a long translation wraps rather than being cut.
  forms::Label* label = Add(lblCharClass, index, {180, top, 3360, 450}, page);
  label->SetCaption(Text("[Characteristic Class]"));
  label->SetWordWrap(true);
}

// A tolerance grid's row: its label, the boxes of its three columns (-1 for
// none) and the agent members they store into.
struct FormBoltHole::ToleranceGridRow {
  // Index into lblRow. The two grids and the nominal page use disjoint indices.
  int label;
  const char* caption;
  // Indices into txtData. -1 leaves that cell empty, and its tag is then nullptr.
  int nominal, plus, minus;
  const char *nominalTag, *plusTag, *minusTag;
  // Top of the row's boxes inside the grid panel.
  int top;
};

// The two tolerance pages share one design at different places: a heading,
// the column titles over a grid panel of rows, the characteristic class and
// the "include values" check box.
struct FormBoltHole::ToleranceGridDesign {
  // Index of the page panel, and also of its heading in lblHeading.
  int page;
  int headingHeight;
  // gridIndex selects Picture3. gridTop is in page coordinates and is added to every row label's
  // top.
  int gridIndex, gridTop, gridHeight;
  // firstColumnTitle is the lblCol index of the Nominal title; +Tol and -Tol take the next two
  // indices.
  int firstColumnTitle, columnTitleTop;
  const ToleranceGridRow* rows;
  int rowCount;
  // charClassIndex indexes both lblCharClass and cboCharClass.
  int charClassIndex, charClassLabelTop, charClassListTop;
  int includeValuesIndex, includeValuesTop, includeValuesHeight;
};

// Builds one tolerance page from its design. First come the heading and the grid panel. Next,
// three column titles are placed at the grid's left plus each column offset. Each row then gets a
// label on the page and up to three boxes inside the panel. The class list and the check box come
// last.
void FormBoltHole::BuildToleranceGrid(const ToleranceGridDesign& design) {
  forms::PictureBox* page = picAgent[design.page];
  forms::Label* heading = Add(lblHeading, design.page, {0, 0, 7035, design.headingHeight}, page);
  heading->SetCaption(Text("[Enter Nominal and Tolerance information for the individual circles.]"));
  heading->SetWordWrap(true);

  // Relative to the page, unlike kPageLeft, which has the same value but is relative to the
  // window.
  constexpr int kGridLeft = 1890;
  forms::PictureBox* grid =
      Add(Picture3, design.gridIndex, {kGridLeft, design.gridTop, 3615, design.gridHeight}, page);
  grid->SetBorderStyle(forms::Border::FixedSingle);
  grid->SetTabStop(false);

  const char* columns[] = {"[Nominal]", "[+ Tol]", "[- Tol]"};
  const int columnLefts[] = {kNominalColumn, kPlusColumn, kMinusColumn};
  for (int c = 0; c < 3; ++c) {
    // The titles stand on the page above the panel, so the grid's left is added: 1890 - 15 = 1875,
    // then 3060 and 4245.
    forms::Label* column = Add(lblCol, design.firstColumnTitle + c,
                               {kGridLeft + columnLefts[c], design.columnTitleTop, kGridBoxWidth, 300}, page);
    column->SetCaption(Text(columns[c]));
    column->SetAlignment(forms::TextAlign::Center);
  }

  for (int r = 0; r < design.rowCount; ++r) {
    const ToleranceGridRow& row = design.rows[r];
    AddGridRowLabel(page, row.label, row.caption, design.gridTop, row.top);
    // Only the plus box is added unconditionally, so every row needs a plus index. Rows without a
    // nominal or minus box leave those cells blank.
    if (row.nominal >= 0)
      AddDataBox(grid, row.nominal, kNominalColumn, row.top, kGridBoxWidth, kGridBoxHeight, row.nominalTag);
    AddDataBox(grid, row.plus, kPlusColumn, row.top, kGridBoxWidth, kGridBoxHeight, row.plusTag);
    if (row.minus >= 0)
      AddDataBox(grid, row.minus, kMinusColumn, row.top, kGridBoxWidth, kGridBoxHeight, row.minusTag);
    // A box is read as its row and its column: "X + Tol".
    const int boxes[] = {row.nominal, row.plus, row.minus};
    // Skips the -1 columns, which have no box to label.
    for (int c = 0; c < 3; ++c) {
      if (boxes[c] >= 0) txtData[boxes[c]]->SetLabels({lblRow[row.label], lblCol[design.firstColumnTitle + c]});
    }
  }

  AddCharClassLabel(page, design.charClassIndex, design.charClassLabelTop);
  forms::ComboBox* list =
      Add(cboCharClass, design.charClassIndex, {3600, design.charClassListTop, 3255, 315}, page);
  list->SetStyle(forms::ComboStyle::DropDownList);
  list->SetLabels({lblCharClass[design.charClassIndex]});
  Add(chkIncludeValues, design.includeValuesIndex,
      {180, design.includeValuesTop, 6735, design.includeValuesHeight}, page)
      ->SetCaption(Text("[Include values in report]"));
}

// Seven rows. The hole diameter has all three columns, the next four have plus and minus, and PS
// and FM have a plus tolerance only. Box indices run 4 to 16 with no gaps, continuing after the
// pattern nominal boxes 0 to 3.
void FormBoltHole::BuildCircleTolerancePage() {
  static constexpr ToleranceGridRow kRows[] = {
      {9, "DI", 4, 5, 6, "Diameter", "Diameter+Tol", "Diameter-Tol", -15},
      {8, "1", -1, 7, 8, nullptr, "1+Tol", "1-Tol", 390},
      {7, "2", -1, 9, 10, nullptr, "2+Tol", "2-Tol", 795},
      {12, "PR", -1, 11, 12, nullptr, "R+Tol", "R-Tol", 1205},
      {13, "A", -1, 13, 14, nullptr, "A+Tol", "A-Tol", 1605},
      {14, "PS", -1, 15, -1, nullptr, "TP+Tol", nullptr, 1995},
      {15, "FM", -1, 16, -1, nullptr, "FM+Tol", nullptr, 2385},
  };
  // Fields in ToleranceGridDesign order: page 4, a 420-high heading, and Picture3[1] at 840, 2865
  // high. Next come titles lblCol 1 to 3 at 510, seven rows, class index 1 with its label at 4000
  // and list at 3960, and chkIncludeValues[0] at 4500, 345 high. The last row ends at 2385 + 420 =
  // 2805, inside the panel.
  BuildToleranceGrid({4, 420, 1, 840, 2865, 1, 510, kRows, 7, 1, 4000, 3960, 0, 4500, 345});
}

// Uses the same row design as the circle parameters, with wider labels (4500 from 60) and boxes at
// 4635, for indices 4 to 8 plus the hidden altitude at 10. Offset and Offset2 hold the two axis
// spacings here; the circle page uses the same members for its angles.
void FormBoltHole::BuildRectangleParameterPage() {
  forms::PictureBox* page = picAgent[5];
  forms::Label* heading = Add(lblHeading, 5, {0, 0, 7035, 660}, page);
  heading->SetCaption(Text("[Enter the required parameters for measuring the bolt pattern.]"));
  heading->SetWordWrap(true);

  AddParameterRow(page, 4, 60, 4500, 4635, 1035, "[# of points per circle]", "PointsNeeded");
  AddParameterRow(page, 5, 60, 4500, 4635, 1560, "[Number of circles along 1st named axis]",
                  "RP1stAxisCount");
  AddParameterRow(page, 6, 60, 4500, 4635, 2085, "[Number of circles along 2nd named axis]",
                  "RP2ndAxisCount");
  AddParameterRow(page, 7, 60, 4500, 4635, 2640, "[Nominal spacing along 1st named axis]", "Offset");
  AddParameterRow(page, 8, 60, 4500, 4635, 3195, "[Nominal spacing along 2nd named axis]", "Offset2");
  AddParameterRow(page, 10, 60, 4500, 4635, 3750, "[Altitude]", "Altitude");
  lblParam[10]->SetVisible(false);
  txtParam[10]->SetVisible(false);

  // These clear-direction options are indices 2 and 3, after the circle page's 0 and 1.
  forms::Label* clear = Add(lblClearDir, 1, {60, 4350, 4500, 285}, page);
  clear->SetCaption(Text("[Clear Direction]"));
  clear->SetAlignment(forms::TextAlign::Right);
  Add(optClearDir, 2, {4740, 4245, 765, 480}, page)->SetTag(QStringLiteral("ClearDir"));
  Add(optClearDir, 3, {5715, 4245, 765, 480}, page)->SetTag(QStringLiteral("ClearDir"));
  for (int i : {2, 3}) optClearDir[i]->SetDescriptionLabel(clear);
}

// Four options stand in a 2 by 2 arrangement. Each has a 600 by 600 picture 180 twips to its left
// and 720 above it, so the picture ends 120 above the option. The table's order matches
// MeasuringOrder, which PaintPictures relies on when it casts each index.
void FormBoltHole::BuildOrderPage() {
  forms::PictureBox* page = picAgent[6];
  forms::Label* heading = Add(lblHeading, 6, {0, 0, 7035, 660}, page);
  heading->SetCaption(Text("[Enter the order you wish to use for measuring the bolt pattern.]"));
  heading->SetWordWrap(true);

  struct Order {
    const char* caption;
    int left, top;
    int pictureLeft, pictureTop;
    const char* tag;
  };
  const Order orders[] = {
      {"[&Diagonal by row]", 1110, 1845, 930, 1125, "DiagByRow"},
      {"[Diagonal by &column]", 4095, 1845, 3915, 1125, "DiagByCol"},
      {"[&Square by row]", 1110, 3705, 930, 2985, "SquareByRow"},
      {"[Squ&are by column]", 4095, 3705, 3915, 2985, "SquareByCol"},
  };
  for (int i = 0; i < 4; ++i) {
    forms::PictureBox* picture =
        Add(picPattern, i, {orders[i].pictureLeft, orders[i].pictureTop, 600, 600}, page);
    picture->SetBorderStyle(forms::Border::None);
    picture->SetTabStop(false);
    picture->SetTag(QString::fromLatin1(orders[i].tag));
  }
  for (int i = 0; i < 4; ++i) {
    Add(optOrder, i, {orders[i].left, orders[i].top, 2800, 540}, page)->SetCaption(Text(orders[i].caption));
    // The picture shows the order its option names.
    picPattern[i]->SetLabels({optOrder[i]});
  }
}

// Four rows (DI, X, Y, Z) have all three columns and two have a plus only. Boxes 17 to 30 follow
// the circle grid's. Row labels use lblRow 4, 5, 6, 10, 11 and 16, none of which the circle grid
// or the nominal page takes.
void FormBoltHole::BuildRectangleTolerancePage() {
  static constexpr ToleranceGridRow kRows[] = {
      {4, "DI", 17, 18, 19, "Diameter", "Diameter+Tol", "Diameter-Tol", -15},
      {5, "X", 20, 21, 22, "X", "X+Tol", "X-Tol", 390},
      {10, "Y", 23, 24, 25, "Y", "Y+Tol", "Y-Tol", 795},
      {11, "Z", 26, 27, 28, "Z", "Z+Tol", "Z-Tol", 1205},
      {6, "PS", -1, 29, -1, nullptr, "TP+Tol", nullptr, 1605},
      {16, "FM", -1, 30, -1, nullptr, "FM+Tol", nullptr, 1995},
  };
  // Fields: page 7, a 540-high heading, and Picture3[0] at 1080, 2475 high. Next come titles
  // lblCol 4 to 6 at 720, six rows, class index 0 with its label at 3840 and list at 3780, and
  // chkIncludeValues[1] at 4410, 405 high.
  BuildToleranceGrid({7, 540, 0, 1080, 2475, 4, 720, kRows, 6, 0, 3840, 3780, 1, 4410, 405});
}

// Paints each picture at its control's size, converted from twips to pixels, so the image matches
// the control at the screen's resolution. The cast to MeasuringOrder relies on picPattern indices
// following the enum's values 0 to 3.
void FormBoltHole::PaintPictures() {
  const auto pixels = [](const forms::Control& c) {
    return QSize(forms::TwipsToPixelsX(c.Width()), forms::TwipsToPixelsY(c.Height()));
  };
  picType->SetPicture(PaintSideStrip(pixels(*picType)));
  Image1[1]->SetPicture(PaintPlanes(pixels(*Image1[1])));
  for (int i = 0; i < 4; ++i) {
    picPattern[i]->SetPicture(PaintMeasuringOrder(static_cast<MeasuringOrder>(i), pixels(*picPattern[i])));
  }
}

}  // namespace corvimo::wizard
