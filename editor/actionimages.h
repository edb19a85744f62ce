#pragma once

class TImageList;

// Appends the images of the editor window's commands to an empty list, so that each command's image index
// picks its picture: 0 new, 1 open, 2 save, 3 back, 4 forward, 5 level up, 6 refresh, 7 large icons,
// 8 small icons, 9 list, 10 table, 11 delete, 12 properties, 13 move up, 14 move down (also "save as").
void loadEditorActionImages(TImageList& images);
