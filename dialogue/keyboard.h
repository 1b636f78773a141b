// The keyboard line editors and prompts of the dialogue and the turns.
#pragma once

void Pause();
int YesNo(char char1, char char2);
void GetString(int slength, int strtype, char *name);
int GetNum(int digits, char *number);
