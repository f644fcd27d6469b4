// Part of the contract through toolkit.h.
#pragma once
