// Duplicate scoring.

// The duplicate score of a contract (`doubled` 0, 1 or 2 times) that took `tricks`, for the
// declarer's side.
export function contractScore(level, strain, doubled, vulnerable, tricks) {
  const over = tricks - 6 - level;
  const factor = 2 ** doubled;
  if (over < 0) {
    const down = -over;
    if (!doubled) return -down * (vulnerable ? 100 : 50);
    // Doubled: 100, 200, 200, then 300 a trick not vulnerable; 200, then 300 a trick vulnerable.
    let penalty = 0;
    for (let trick = 1; trick <= down; ++trick)
      penalty += vulnerable ? (trick === 1 ? 200 : 300) : trick === 1 ? 100 : trick <= 3 ? 200 : 300;
    return -penalty * (factor / 2);
  }
  const perTrick = strain === 'C' || strain === 'D' ? 20 : 30;
  const points = (level * perTrick + (strain === 'N' ? 10 : 0)) * factor;
  let score = points + (points >= 100 ? (vulnerable ? 500 : 300) : 50);
  if (level === 6) score += vulnerable ? 750 : 500;
  if (level === 7) score += vulnerable ? 1500 : 1000;
  score += doubled * 50;
  score += over * (doubled ? (vulnerable ? 200 : 100) * (factor / 2) : perTrick);
  return score;
}


