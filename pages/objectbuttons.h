#pragma once

class TPropertyFrame;

// The object buttons of the pages.
//
//   connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { AddChildObject(this, 5); });
//   }); connect(Button2, &QPushButton::clicked, this, [this] { runGuarded([this] { DeleteShownObject(this);
//   }); });

// Both do nothing while the window is busy.
//
// "Добавить": applies the page's pending edits first (a bad value fails before any new object exists),
// then creates an object of kind in the nearest folder, from the shown one upwards, that may hold it, and
// shows it with its page.
void AddChildObject(TPropertyFrame* page, int kind);
// "Удалить": drops the page's pending edits unapplied and deletes the shown object at once, without a
// question; the window then shows the folder above it.
void DeleteShownObject(TPropertyFrame* page);
