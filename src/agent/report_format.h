#pragma once

#include <QString>

// The report format the measurement run hands the feature command library as
// "BPFormat": heading flags, the bilateral column mnemonics, a colon and the
// rows of a circle, all read from the operator's inspection defaults below
// the user key:
//
//   "%?#!NPM:DI,X,Y,TP"
//
// Heading flags, in this order: "&" when "ColumnTitles" is false or missing,
// "%" FeatureName, "?" FeatureType, "#" SeqNum, "!" FeatureGraph. Commas and
// blanks are removed from the column list; in the rows "1" and "2" become the
// first and last letter of the working plane and "PS" becomes "TP".
namespace corvimo::agent {

// The format; "" when the circles are not reported. The headings and columns
// keys are read either way, so a missing one raises the registry's error
// (5001) whatever reportCircles says.
QString MakeReportFormat(const QString& userKey, bool reportCircles, const QString& activePlane);

}  // namespace corvimo::agent
