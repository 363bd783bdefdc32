#pragma once

// The whole window toolkit in one include.
#include "forms/beep.h"
#include "forms/colors.h"
#include "forms/command_button.h"
#include "forms/control.h"
#include "forms/control_array.h"
#include "forms/event_loop.h"
#include "forms/form.h"
#include "forms/gui_font.h"
#include "forms/label.h"
#include "forms/screen.h"
#include "forms/text_box.h"
#include "forms/timer.h"
