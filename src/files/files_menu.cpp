/*
 * Runs the files menu and the load and save menu below it, and reads the picture name that loading
 * and saving need. Each menu is a description handed to RunSubmenu: its line, its items and its
 * parent line. LoadPicture and SavePicture, chosen here, call back into ReadFileName before they
 * open a file.
 */
#include "files/files_menu.h"

#include "files/picture_file.h"
#include "files/printer.h"
#include "mouse_module/mouse_module.h"
#include "platform/graph.h"
#include "screen/frame.h"
#include "screen/geometry.h"
#include "screen/menus.h"

void FilesMenu() {
  RunSubmenu({.line = mlFiles,
              .items = {MenuExitItem(mlFiles), LineItem(mlFiles, 1, LoadSaveMenu),
                        LineItem(mlFiles, 2, PrintPicture),
                        LineItem(
                            mlFiles, 3,
                            [] {
                              MouseHide();
                              DrawFrame();
                              MouseShow();
                            },
                            true)},
              .parent = mlMain});
}

void LoadSaveMenu() {
  RunSubmenu({.line = mlLoadSave,
              .items = {MenuExitItem(mlLoadSave), LineItem(mlLoadSave, 1, LoadPicture),
                        LineItem(mlLoadSave, 2, SavePicture)},
              .parent = mlFiles,
              .copyModeOnEntry = true});
}

void ReadFileName(std::string& name) {
  ShowMenuLine(mlBlank);
  ShowMenuLine(mlFilePrompt);
  name.clear();
  for (;;) {
    uint8_t key = ReadKey();
    if (key != 13) {
      name.push_back(char(key));
      OutTextXY(130, kMenuRowY, name);
    }
    // The eighth character ends the entry without Enter; Enter pressed at once gives an empty
    // name.
    if (key == 13 || name.size() == 8) return;
  }
}
