// A back-end header.
#pragma once
