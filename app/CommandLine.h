#pragma once

// True when the command line holds the diagnostic switch "-d": a plain,
// case-sensitive substring anywhere in the whole line, the program's own
// path included ("-debug" and a folder "x-data" count, "/d" and "-D" do not).
bool HasDebugSwitch(const wchar_t* commandLine);
