// The instructions file shown page by page.
#pragma once

void Instructions();
