#include "host/Document.h"
