// The web build in headless Chromium, as a phone's browser would run it: run by tools/web_smoke.sh,
// which serves build/web. Emulates a touch phone in landscape and then in portrait, each a
// session of its own on one browser profile:
//   - the first frame comes and frames keep coming, with no error on the page;
//   - landscape (a first start): a tap on the privacy popup's Accept, then on the main menu's
//     Play, opens the mode select (the trace, written to the console with --trace -, says so);
//   - portrait (the next start, same profile): the popup does not come back, as the first
//     session's answer was kept in the browser's storage; Play opens the mode select, and the
//     browser's back gesture (history back) returns to the main menu, as the back key does; the
//     phone turned to landscape, the canvas follows.
// Prints the load time to the first frame and the frame rate of each session.
//
//   node web_smoke.mjs URL PROFILE_DIR
import puppeteer from 'puppeteer-core';

const [url, profile] = process.argv.slice(2);
if (!url || !profile) {
  console.error('usage: node web_smoke.mjs URL PROFILE_DIR');
  process.exit(2);
}

const kFirstFrameTimeoutMs = 30000;
const kMeasureMs = 3000;
const kMinFps = 10;  // SwiftShader on a busy machine; a stalled loop gives none
const phone = (width, height, landscape) => ({
  width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: landscape,
});

function fail(message) {
  throw new Error(message);
}

async function session(name, viewport, play) {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    const problems = [];
    const trace = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      const text = message.text();
      if (text.startsWith('{"')) trace.push(JSON.parse(text));
      else if (/^fixbench: |Aborted/.test(text)) problems.push(`the game says: ${text}`);
    });
    // The moment of the first drawn frame, from the navigation's start.
    await page.evaluateOnNewDocument(() => {
      let frames = 0;
      Object.defineProperty(window, 'fixbenchFrames', {
        get: () => frames,
        set: (value) => {
          if (frames === 0 && value > 0) window.fixbenchFirstFrameAt = performance.now();
          frames = value;
        },
      });
    });
    await page.setUserAgent('Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                            'Chrome/120.0 Mobile Safari/537.36');
    await page.setViewport(viewport);
    await page.goto(`${url}?args=--trace%20-`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fixbenchFrames > 0, { timeout: kFirstFrameTimeoutMs })
      .catch(() => fail(`${name}: no frame within ${kFirstFrameTimeoutMs / 1000} s (${problems.join('; ') || 'no error'})`));
    const firstFrameMs = await page.evaluate(() => window.fixbenchFirstFrameAt);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    const expected = [viewport.width * viewport.deviceScaleFactor, viewport.height * viewport.deviceScaleFactor];
    if (canvas[0] !== expected[0] || canvas[1] !== expected[1])
      fail(`${name}: the canvas draws ${canvas.join('x')} pixels, not the screen's ${expected.join('x')}`);

    const before = await page.evaluate(() => window.fixbenchFrames);
    await new Promise((done) => setTimeout(done, kMeasureMs));
    const fps = ((await page.evaluate(() => window.fixbenchFrames)) - before) / (kMeasureMs / 1000);
    if (fps < kMinFps) fail(`${name}: ${fps.toFixed(1)} frames a second; the frames stopped coming`);

    await play(page, trace);
    if (problems.length) fail(`${name}: ${problems.join('; ')}`);
    console.log(`ok   ${name}: ${canvas.join('x')} px, first frame ${(firstFrameMs / 1000).toFixed(2)} s after navigation, ` +
                `${fps.toFixed(1)} fps`);
    await page.close();  // the page's hiding writes progress back; then the profile closes with it
  } finally {
    await browser.close();
  }
}

const activated = (trace, object) => trace.some((e) => e.event === 'activated' && e.object === object);

async function waitFor(page, what, test, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (await test()) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  fail(`gave up waiting for ${what}`);
}

async function tap(page, path) {
  let point = null;
  await waitFor(page, `${path} to show`, async () => (point = await page.evaluate((p) => window.fixbenchFind(p), path)));
  await page.touchscreen.tap(point.x, point.y);
}

let failed = 0;
const runs = [
  ['landscape, first start', phone(844, 390, true), async (page, trace) => {
    if (!activated(trace, 'Canvas/Privacy')) fail('a first start shows no privacy popup');
    await tap(page, 'Canvas/Privacy/Panel/Accept');
    await waitFor(page, 'the popup to close', async () => trace.some((e) => e.event === 'deactivated' && e.object === 'Canvas/Privacy'));
    await tap(page, 'Canvas/Main/Play');
    await waitFor(page, 'the mode select after Play', async () => activated(trace, 'Canvas/ModeSelect'));
    await waitFor(page, 'progress written to the browser', () =>
      page.evaluate(() => window.fixbenchProgress.written > 0 && !window.fixbenchProgress.pending));
  }],
  ['portrait, next start', phone(390, 844, false), async (page, trace) => {
    if (!activated(trace, 'Canvas/Main')) fail('the main menu did not open');
    if (activated(trace, 'Canvas/Privacy')) fail('the privacy popup came back: the first session\'s answer was lost');
    await tap(page, 'Canvas/Main/Play');
    await waitFor(page, 'the mode select after Play', async () => activated(trace, 'Canvas/ModeSelect'));
    const mark = trace.length;
    await page.goBack();
    await waitFor(page, 'the back gesture to return to the main menu', async () => activated(trace.slice(mark), 'Canvas/Main'));
    // The phone turned: the canvas follows at the device's pixels and frames keep coming.
    const turned = phone(844, 390, true);
    await page.setViewport(turned);
    const frames = await page.evaluate(() => window.fixbenchFrames);
    await waitFor(page, 'the canvas to follow the turn to landscape', () => page.evaluate((w, h, n) =>
      document.getElementById('canvas').width === w && document.getElementById('canvas').height === h &&
      window.fixbenchFrames > n + 5, turned.width * 2, turned.height * 2, frames));
  }],
];
for (const [name, viewport, play] of runs) {
  try {
    await session(name, viewport, play);
  } catch (error) {
    console.log(`FAIL ${name}: ${error.message}`);
    failed++;
  }
}
console.log(`web-smoke: ${runs.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
