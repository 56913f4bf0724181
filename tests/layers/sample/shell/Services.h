#pragma once
#include "catalog/Tree.h"
  #  include "mainwin/Window.h"
