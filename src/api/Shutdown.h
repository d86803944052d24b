// The background work that belongs to no play session. Each function ends whatever of its kind is open and
// returns once the threads are gone. It lies beside the exports that start that work.
#pragma once

void StopTransfers();
void StopVoiceTalk();
void StopDeviceCommands();
