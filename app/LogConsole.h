#pragma once

// Opens the "-d" console: a console window for the process, stdout reopened
// onto "CONOUT$", and the log's console side pointed at it. Results of the
// system calls are not checked: without a console the lines go nowhere.
void OpenLogConsole();
