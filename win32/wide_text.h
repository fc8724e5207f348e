// The dialog's texts between the record's UTF-8 and the UTF-16 of the W functions.
#pragma once

#include <string>

std::wstring Widen(const char* text);
std::string Narrow(const wchar_t* text);
