#pragma once

class TTrxFrame;

// "Сменить IP-адрес...": reads the selected controller's MAC address with a query, asks for the new
// address and sends the IP set to the controller's present address. No answer is awaited. When the
// controller page is on show, it takes the new address and is applied. Failures raise their message.
void RunIPChange(TTrxFrame& frame);
