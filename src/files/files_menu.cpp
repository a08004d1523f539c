#include "files/files_menu.h"

#include "files/picture_file.h"
#include "files/printer.h"
#include "mouse/mouse.h"
#include "platform/graph.h"
#include "screen/frame.h"
#include "screen/menus.h"

void FilesMenu() {
  RunSubmenu({mlFiles,
              {MenuExitItem(),
               {74, 108, LoadSaveMenu},
               {144, 182, PrintPicture},
               {217, 372,
                [] {
                  MouseHide();
                  DrawFrame();
                  MouseShow();
                },
                true}},
              mlMain,
              false});
}

void LoadSaveMenu() {
  Submenu menu{mlLoadSave, {MenuExitItem(), {74, 108, LoadPicture}, {138, 156, SavePicture}},
               mlFiles, false};
  menu.copyModeOnEntry = true;
  RunSubmenu(menu);
}

void ReadFileName(std::string& name) {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlFilePrompt);
  name.clear();
  for (;;) {
    uint8_t key = ReadKey();
    if (key != 13) {
      name.push_back(char(key));
      OutTextXY(130, int16_t(GetMaxY() - 8), name);
    }
    if (key == 13 || name.size() == 8) return;
  }
}
