// Which build of the program this is, for the texts that name it to the user.
#pragma once

namespace host {

// "TESKARN Bench for Linux" or "TESKARN Bench for Windows": the edition the user is running.
const char* edition_name();
// The edition's own guide, as the user has it: README.md of the Linux build's source and packages,
// readme-windows.txt in the Windows zip (which holds no README.md).
const char* edition_readme();

}  // namespace host
