// The UI control layer in one include: dialogs, controls, menus, skin.
#pragma once

#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/lists.h"
#include "ui/manager.h"
#include "ui/mcontrol.h"
#include "ui/mdialog.h"
#include "ui/menu_wnd.h"
#include "ui/mouse_ctrl.h"
#include "ui/mwindow.h"
#include "ui/pictures.h"
#include "ui/record_lists.h"
#include "ui/skin.h"
#include "ui/sliders.h"
#include "ui/ui_types.h"
