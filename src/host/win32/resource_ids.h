/* The numbers of the program's resources, shared by the resource script and the code that
   loads them (plain defines: the resource compiler reads this file too). */
#pragma once

#define TESKARN_IDD_ALREADY_RUNNING 106
#define TESKARN_IDC_MESSAGE_TEXT 1009
#define TESKARN_IDI_PROGRAM 110
