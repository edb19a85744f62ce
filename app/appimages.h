#pragma once

#include <QIcon>

class TImageList;

// Appends the object images to the two empty lists of the window (the same pictures, 16x16 for the tree,
// menus and small list styles, 32x32 for the large icons and the page headers). By image index: 1 device
// (subscriber, supplier, IEC, Granit, Konus, TM800A, TM512, ICP, signal lists), 2 subscription, 5 COM port,
// 6 controller, 7 modem (also Konus PU-PU), 8 folder, 9 KOMPAS or Modbus device. Indexes 0, 3 and 4 are
// unused and stay without an image.
void loadObjectImages(TImageList& small, TImageList& large);

// The program's own icon, for the windows and the About box.
QIcon applicationIcon();
