#pragma once

class TConfigFrame;
class TPropertyFrame;

// Has the page write its pending edits into the document object of its folder, as one step: a page that
// refuses a value raises, and then whatever it stored before the refusal is put back, so that the document
// is exactly as before the apply (every object the folder's object owns, in place, included), and so are
// the window's document and page flags. The page keeps what the user typed, to be corrected; Cancel then
// shows the values from before the edit.
void ApplyPageEdits(TConfigFrame& frame, TPropertyFrame& page);
