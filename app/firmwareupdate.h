#pragma once

class TTrxFrame;

// "Обновить программу..." and "Обновить программу всем...": the user picks a firmware image, which is
// checked against the controller's model and sent by TFTP under the model's image name. After one
// controller's update the window waits for it to come back while the online watch is on. A check failure
// of one controller is shown; with Shift held when the command started the user may send the image all
// the same, unless the controller's model is unknown. The update of every controller skips those the
// image does not fit, with a log line, and ends at the first transfer that fails.
void FirmwareUpdate(TTrxFrame& frame, bool all);
