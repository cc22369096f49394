// The picture comparison the phone test relies on: it must pass pictures that differ only by a
// little everywhere, and fail one whose element is missing, even a small one between two regions.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { alike, comparePictures } from './pictures.mjs';

const W = 200;
const H = 120;

function picture(paint) {
  const data = new Uint8Array(W * H * 4);
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const [r, g, b] = paint(x, y);
      data.set([r, g, b, 255], (y * W + x) * 4);
    }
  }
  return { width: W, height: H, data };
}

const backdrop = (x, y) => [20 + (x % 50), 30 + (y % 40), 60];
const withSquare = (x0, y0, size) => (x, y) =>
  (x >= x0 && x < x0 + size && y >= y0 && y < y0 + size ? [230, 230, 230] : backdrop(x, y));

test('pictures are alike or not by the mean and the worst region', () => {
  const cases = [
    { name: 'the same picture', other: backdrop, alike: true },
    { name: 'every channel one step off', other: (x, y) => backdrop(x, y).map((v) => v + 1), alike: true },
    { name: 'a few pixels far off, scattered', other: (x, y) => ((x * 7 + y * 13) % 97 === 0 ? [255, 0, 0] : backdrop(x, y)), alike: true },
    { name: 'a 32x32 element on the grid', other: withSquare(64, 32, 32), alike: false },
    // Over four regions of the grid it is only a quarter of each; the shifted grid sees it whole.
    { name: 'a 20x20 element across grid lines', other: withSquare(22, 22, 20), alike: false },
    { name: 'the whole picture darker', other: (x, y) => backdrop(x, y).map((v) => v - 15), alike: false },
  ];
  const reference = picture(backdrop);
  for (const c of cases) {
    const result = comparePictures(reference, picture(c.other));
    assert.equal(alike(result), c.alike, `${c.name}: mean ${result.mean}, worst region ${result.worstRegion}`);
  }
});

test('pictures of different sizes are refused, not compared', () => {
  const small = { width: 10, height: 10, data: new Uint8Array(400) };
  assert.throws(() => comparePictures(picture(backdrop), small), /differ in size: 200x120 and 10x10/);
});
