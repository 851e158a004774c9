// The page's entry point. Screens register themselves on import; the shell
// shows a "coming" panel for any screen not registered.

import './core/scanner.js';
import './screens/home.js';
import './screens/quick-jump.js';
import './screens/billing/billing.js';
import { boot } from './core/boot.js';

boot();
