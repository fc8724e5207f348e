// Base64 (RFC 4648, with padding), for names that are not valid UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string Base64(std::string_view bytes);
