#pragma once

class TTrxFrame;

// "Проверить связь": asks the selected controller's device server for its test reply and says in a
// message box whether it came. Every failure is shown in that box; nothing reaches the log.
void RunConnectionTest(TTrxFrame& frame);
