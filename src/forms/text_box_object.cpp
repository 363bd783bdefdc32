/*
 * Exposes a text box to automation by name through a member table, which is built once and shared
 * by every TextBoxObject. Each Get reads the box through Box() and wraps the result in a Variant.
 * Each Let takes its value from the last argument and passes it to the matching TextBox setter.
 * Box() raises ObjectNotSet once the box has detached the object, so every member fails the same
 * way after unload.
 */
#include "forms/text_box_object.h"

#include "automation/error.h"
#include "forms/text_box.h"

namespace corvimo::forms {

using automation::Args;
using automation::Variant;

TextBox& TextBoxObject::Box() const {
  if (box_ == nullptr) {
    automation::Raise(automation::errc::ObjectNotSet, QStringLiteral("TextBox"),
                      QStringLiteral("The text box has been unloaded"));
  }
  return *box_;
}

namespace {
// The assigned value of a Let is the last argument; with no arguments, index 0 is asked for.
const Variant& NewValue(Args& args) { return automation::ArgRef(args, args.empty() ? 0 : args.size() - 1); }
}  // namespace

const automation::MemberTable<TextBoxObject>& TextBoxObject::Members() {
  // A function-local static, built on the first call.
  static const auto table = [] {
    automation::MemberTable<TextBoxObject> t;
    t.Get("Text", [](TextBoxObject& o, Args&) { return Variant(o.Box().Text()); })
        .Let("Text",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetText(NewValue(a).ToString());
               return Variant();
             })
        .Get("Locked", [](TextBoxObject& o, Args&) { return Variant(o.Box().Locked()); })
        .Let("Locked",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetLocked(NewValue(a).ToBool());
               return Variant();
             })
        .Get("Enabled", [](TextBoxObject& o, Args&) { return Variant(o.Box().Enabled()); })
        .Let("Enabled",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetEnabled(NewValue(a).ToBool());
               return Variant();
             })
        .Get("Visible", [](TextBoxObject& o, Args&) { return Variant(o.Box().Visible()); })
        .Let("Visible",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetVisible(NewValue(a).ToBool());
               return Variant();
             })
        .Get("Tag", [](TextBoxObject& o, Args&) { return Variant(o.Box().Tag()); })
        .Let("Tag",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetTag(NewValue(a).ToString());
               return Variant();
             })
        .Get("Name", [](TextBoxObject& o, Args&) { return Variant(o.Box().Name()); })
        .Get("Index", [](TextBoxObject& o, Args&) { return Variant::FromInteger(o.Box().Index()); })
        .Get("MaxLength", [](TextBoxObject& o, Args&) { return Variant::FromLong(o.Box().MaxLength()); })
        .Let("MaxLength",
             [](TextBoxObject& o, Args& a) {
               // SetMaxLength turns negative values into 0, no limit.
               o.Box().SetMaxLength(NewValue(a).ToLong());
               return Variant();
             })
        .Get("SelStart", [](TextBoxObject& o, Args&) { return Variant::FromLong(o.Box().SelStart()); })
        .Let("SelStart",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetSelStart(NewValue(a).ToLong());
               return Variant();
             })
        .Get("SelLength", [](TextBoxObject& o, Args&) { return Variant::FromLong(o.Box().SelLength()); })
        .Let("SelLength",
             [](TextBoxObject& o, Args& a) {
               o.Box().SetSelLength(NewValue(a).ToLong());
               return Variant();
             })
        .Get("SelText", [](TextBoxObject& o, Args&) { return Variant(o.Box().SelText()); })
        .Let("SelText",
             [](TextBoxObject& o, Args& a) {
               // Replaces the current selection and moves the caret after the new text.
               o.Box().SetSelText(NewValue(a).ToString());
               return Variant();
             })
        .Method("SetFocus", [](TextBoxObject& o, Args&) {
          o.Box().SetFocus();
          return Variant();
        });
    return t;
  }();
  return table;
}

}  // namespace corvimo::forms
