// Two pictures of the same frame, drawn by different renderers, compared as the backend comparison
// test compares cairo and gl: a small mean difference is allowed (edges, gradients and glyphs are
// drawn a little differently), a 32x32 region that differs wholly (an element missing or
// misplaced) is not.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let PNG;
try {
  ({ PNG } = require('pngjs'));
} catch {
  throw new Error('pngjs is not installed: run npm ci --ignore-scripts in the repository (scripts/install-deps.sh does)');
}

/** Mean difference per colour channel, 0 to 255: the same bound the backend comparison uses. */
export const MEAN_BOUND = 1.5;
/** A region's mean of its pixels' largest channel difference, 0 to 255, above which it counts as wholly different. */
export const REGION_BOUND = 32;
export const REGION = 32;

/** { width, height, data } with 8-bit RGBA rows, straight alpha. */
export function readPicture(file) {
  const png = PNG.sync.read(readFileSync(file));
  return { width: png.width, height: png.height, data: png.data };
}

export function decodePicture(bytes) {
  const png = PNG.sync.read(Buffer.from(bytes));
  return { width: png.width, height: png.height, data: png.data };
}

/**
 * The mean difference per channel and the worst region, on a grid and on the grid shifted by
 * half a region so that no element falls between two regions. Pictures of different sizes are
 * not compared: the caller has a layout fault, not a rendering difference.
 */
export function comparePictures(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    throw new Error(`the pictures differ in size: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  }
  const { width, height } = a;
  // Each pixel's largest channel difference, kept once for the region sums.
  const largest = new Uint8Array(width * height);
  let sum = 0;
  for (let i = 0, p = 0; i < largest.length; ++i, p += 4) {
    const r = Math.abs(a.data[p] - b.data[p]);
    const g = Math.abs(a.data[p + 1] - b.data[p + 1]);
    const bl = Math.abs(a.data[p + 2] - b.data[p + 2]);
    sum += r + g + bl;
    largest[i] = Math.max(r, g, bl);
  }
  const result = { mean: sum / (3 * width * height), worstRegion: 0, worstAt: null };
  const half = REGION / 2;
  for (let oy = 0; oy <= half; oy += half) {
    for (let ox = 0; ox <= half; ox += half) {
      for (let y0 = oy; y0 + REGION <= height; y0 += REGION) {
        for (let x0 = ox; x0 + REGION <= width; x0 += REGION) {
          let region = 0;
          for (let y = y0; y < y0 + REGION; ++y) {
            const row = y * width;
            for (let x = x0; x < x0 + REGION; ++x) region += largest[row + x];
          }
          region /= REGION * REGION;
          if (region > result.worstRegion) {
            result.worstRegion = region;
            result.worstAt = [x0, y0];
          }
        }
      }
    }
  }
  return result;
}

/** True when the comparison stays within both bounds. */
export function alike(comparison) {
  return comparison.mean < MEAN_BOUND && comparison.worstRegion < REGION_BOUND;
}

/** One line for a person: the figures and where the worst region lies. */
export function describe(comparison) {
  const at = comparison.worstAt ? ` at ${comparison.worstAt[0]},${comparison.worstAt[1]}` : '';
  return `mean difference ${comparison.mean.toFixed(3)} (bound ${MEAN_BOUND}), ` +
    `worst ${REGION}x${REGION} region ${comparison.worstRegion.toFixed(1)}${at} (bound ${REGION_BOUND})`;
}

/** A picture of the differences, for looking at a failure: each pixel's largest channel difference, amplified. */
export function differencePng(a, b) {
  const out = new PNG({ width: a.width, height: a.height });
  for (let p = 0; p < a.data.length; p += 4) {
    const d = Math.max(Math.abs(a.data[p] - b.data[p]), Math.abs(a.data[p + 1] - b.data[p + 1]),
      Math.abs(a.data[p + 2] - b.data[p + 2]));
    const v = Math.min(255, d * 4);
    out.data[p] = v;
    out.data[p + 1] = v;
    out.data[p + 2] = v;
    out.data[p + 3] = 255;
  }
  return PNG.sync.write(out);
}
